// quarrow: browse local disks and the SMB network in one tree, and find files in them.
// Usage: quarrow [option]... [address]
#include "app/CQuarrowApp.h"
#include "app/ProgramArguments.h"

int main(int argc, char** argv) {
    const quarrow::ProgramArguments arguments = quarrow::ReadProgramArguments(argc, argv);
    if (arguments.exitCode)
        return *arguments.exitCode;
    quarrow::BeginDisplayCheck();
    quarrow::CQuarrowApp app(argc, argv);
    quarrow::EndDisplayCheck();
    if (!app.InitInstance(arguments.address))
        return 1;
    return app.exec();
}
