#ifndef EDSCHECKERWRAPPER_H
#define EDSCHECKERWRAPPER_H

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

class QTimer;

// Runs the outside EDS checker program on one EDS file and signals its end.
// The checker gets "-e <eds file> -d <checker folder>/v301.codb"; its
// standard output is its report. A checker that runs longer than the time
// limit is killed; its end is then reported like any other.
class EdsCheckerWrapper : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeLimitMs = 120000;

    explicit EdsCheckerWrapper(QObject *parent = nullptr);

    // Stores the path only when such a file exists; returns whether it does.
    bool setCheckerPath(QString path);
    // Starts the checker; false when the EDS file is missing or the checker
    // could not be started (nothing is then waited for).
    bool startEDSCheck(QString edsFile);
    // The checker's standard output not read before, as Latin-1 up to the
    // first zero byte.
    QString getResults() const;

    void setTimeLimit(int ms) { mTimeLimitMs = ms; }
    bool timedOut() const { return mTimedOut; }
    // Kills a running checker; its finished() follows.
    void stop();

signals:
    void finished();

private slots:
    void processFinished(int exitcode);
    void timeLimitReached();

private:
    QPointer<QProcess> mProcess;
    QString mCheckerPath;
    QString mEdsFile;
    QTimer *mTimer = nullptr;
    int mTimeLimitMs = DefaultTimeLimitMs;
    bool mTimedOut = false;
};

#endif // EDSCHECKERWRAPPER_H
