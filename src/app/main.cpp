// quarrow: browse local disks and the SMB network in one tree, and find files in them.
// Usage: quarrow [address]
#include "app/CQuarrowApp.h"

int main(int argc, char** argv) {
    quarrow::CQuarrowApp app(argc, argv);
    if (!app.InitInstance())
        return 1;
    return app.exec();
}
