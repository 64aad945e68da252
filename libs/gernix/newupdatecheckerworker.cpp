/*
 * Sends posts and gets through one QNetworkAccessManager and hands the outcome on as plain values
 * in resultReady. The timeout is set before a request is sent and the size limit right after, then
 * the manager's finished signal leads to replyFinished, which takes the body and releases the
 * reply.
 */
#include "newupdatecheckerworker.h"

#include "updatecheckserver.h"

#include <QNetworkAccessManager>

namespace {
// A request that hangs must not keep the request thread busy for ever.
constexpr int TransferTimeoutMs = 30000;
}

QNetworkAccessManager* NewUpdateCheckerWorker::manager()
{
    // Created on first use, in the worker's own thread, and owned by it.
    if (!mManager) {
        mManager = new QNetworkAccessManager(this);
        connect(mManager, &QNetworkAccessManager::finished, this,
                &NewUpdateCheckerWorker::replyFinished);
    }
    return mManager;
}

void NewUpdateCheckerWorker::doWork(QNetworkRequest request, QByteArray block)
{
    request.setTransferTimeout(TransferTimeoutMs);
    QNetworkReply* reply = manager()->post(request, block);
    UpdateServer::limitReplySize(reply);
    // Posts alone get this connection; a failed get is reported through the finished signal.
    connect(reply, &QNetworkReply::errorOccurred, this, &NewUpdateCheckerWorker::replyError);
}

void NewUpdateCheckerWorker::doGet(QNetworkRequest request)
{
    request.setTransferTimeout(TransferTimeoutMs);
    QNetworkReply* reply = manager()->get(request);
    UpdateServer::limitReplySize(reply);
}

void NewUpdateCheckerWorker::replyFinished(QNetworkReply* reply)
{
    const QByteArray body = UpdateServer::takeBody(reply);
    const QUrl url = reply->url();
    // Deletion is deferred because the reply's own signal is still being delivered.
    reply->deleteLater();
    emit resultReady(body, url, QNetworkReply::NoError);
}

void NewUpdateCheckerWorker::replyError(QNetworkReply::NetworkError error)
{
    // The signal carries just the error code, so the URL comes from the sending reply.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    emit resultReady(QByteArray(), reply ? reply->url() : QUrl(), error);
}
