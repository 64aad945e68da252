#ifndef UPDATECHECKSERVER_H
#define UPDATECHECKSERVER_H

// What both update checks share about the publisher's update server: where it
// is (a user setting, empty by default so that nothing is sent), how large a
// reply may be, and how a reply body is taken.

#include <QByteArray>
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace UpdateServer {

// Settings key (group/key of the application's QSettings) holding the base
// address of the update server, for example "https://updates.example.com/".
inline const QString BaseUrlKey = QStringLiteral("General/updateserverurl");

// A reply longer than this is not evaluated.
constexpr qint64 MaxReplyBytes = 1024 * 1024;

// Base address from the settings, with a trailing "/". Empty when none is
// configured or when it is not usable: only HTTPS is accepted, and plain
// HTTP for a loopback host.
QUrl baseUrl();

// baseUrl() with the relative path appended; empty when baseUrl() is.
QUrl endpoint(const QString& relativePath);

// Aborts the transfer as soon as it grows past MaxReplyBytes.
void limitReplySize(QNetworkReply* reply);

// The body of a finished reply: empty when the reply failed or was longer
// than MaxReplyBytes.
QByteArray takeBody(QNetworkReply* reply);

} // namespace UpdateServer

#endif // UPDATECHECKSERVER_H
