#include "ui/BackgroundCall.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QMetaObject>
#include <atomic>
#include <thread>

namespace quarrow {

void RunInBackground(const std::function<void()>& work) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QEventLoop loop;
    std::atomic<bool> done{false};
    // The thread ends by posting a quit to the loop; a quit posted before exec() starts is
    // delivered by exec() itself, so the loop cannot miss it.
    std::thread worker([&] {
        work();
        done = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    while (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    QApplication::restoreOverrideCursor();
}

} // namespace quarrow
