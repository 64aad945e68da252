/*
 * Supplies the address for update requests and limits what is accepted in return. endpoint()
 * builds on baseUrl(), which reads the setting on each call and gives an empty URL for whatever it
 * rejects, so a caller tests for that before sending. limitReplySize() acts during the transfer,
 * takeBody() after it.
 */
#include "updatecheckserver.h"

#include <QDebug>
#include <QHostAddress>
#include <QNetworkReply>
#include <QSettings>

namespace UpdateServer {

QUrl baseUrl()
{
    const QString text = QSettings().value(BaseUrlKey).toString().trimmed();
    if (text.isEmpty())
        return QUrl();
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        qDebug() << "Update server address is not a valid URL:" << text;
        return QUrl();
    }
    const QString scheme = url.scheme().toLower();
    // A host name other than "localhost" does not parse as an address and so does not count as
    // loopback.
    const bool loopback = url.host() == QLatin1String("localhost")
                          || QHostAddress(url.host()).isLoopback();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && loopback)) {
        qDebug() << "Update server address must use HTTPS:" << text;
        return QUrl();
    }
    // resolved() replaces what follows the last slash: "x.info" against "/a" gives "/x.info", but
    // against "/a/" it gives "/a/x.info".
    if (!url.path().endsWith(QLatin1Char('/')))
        url.setPath(url.path() + QLatin1Char('/'));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QUrl endpoint(const QString& relativePath)
{
    const QUrl base = baseUrl();
    if (base.isEmpty())
        return QUrl();
    return base.resolved(QUrl(relativePath));
}

void limitReplySize(QNetworkReply* reply)
{
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply](qint64 received, qint64 total) {
                         // The total is -1 while the length is unknown, so the bytes received are
                         // checked as well.
                         if (received > MaxReplyBytes || total > MaxReplyBytes) {
                             qDebug() << "Update server reply too large, aborted:" << reply->url();
                             reply->abort();
                         }
                     });
}

QByteArray takeBody(QNetworkReply* reply)
{
    if (!reply || reply->error() != QNetworkReply::NoError)
        return QByteArray();
    // One byte more than allowed is requested, to tell a body of exactly the limit from a longer
    // one.
    QByteArray body = reply->read(MaxReplyBytes + 1);
    if (body.size() > MaxReplyBytes) {
        qDebug() << "Update server reply too large, ignored:" << reply->url();
        return QByteArray();
    }
    return body;
}

} // namespace UpdateServer
