#ifndef OPENWATCH_H
#define OPENWATCH_H

// Tells whether any file in a folder was opened or read while the watch
// lives (by this process or any other): a test puts what a program must not
// open into a folder of its own and watches it.

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

class OpenWatch
{
public:
    explicit OpenWatch(const QString &folder)
        : mFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (mFd >= 0 && ::inotify_add_watch(mFd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) < 0) {
            ::close(mFd);
            mFd = -1;
        }
    }
    ~OpenWatch()
    {
        if (mFd >= 0)
            ::close(mFd);
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isValid() const { return mFd >= 0; }
    // Whether something in the folder was opened or read since the start.
    bool seen() const
    {
        char buffer[4096];
        return ::read(mFd, buffer, sizeof buffer) > 0;
    }

private:
    int mFd;
};

#endif // OPENWATCH_H
