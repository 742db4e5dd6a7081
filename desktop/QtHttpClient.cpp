/*
 * Sends GET requests and turns each finished reply into an HttpResult, which is handed to the
 * completion from the reply's finished signal.
 */
#include "QtHttpClient.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace quorvel {

void QtHttpClient::get(const std::string& url, Completion completion) {
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(transferTimeout_.count()));
    QNetworkReply* reply = network_.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
        HttpResult result;
        // An HTTP error status is still an answer; only a missing response is a transport error.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Any HTTP status, 404 or 500 included, fills statusCode and body with no transportError;
        // with neither a status nor an error, the result stays default.
        if (status.isValid()) {
            result.statusCode = status.toInt();
            result.body = reply->readAll().toStdString();
        } else if (reply->error() != QNetworkReply::NoError) {
            result.transportError = reply->errorString().toStdString();
        }
        // deleteLater keeps the reply valid until control returns to the event loop, so the
        // completion still runs after this line.
        reply->deleteLater();
        completion(std::move(result));
    });
}

}  // namespace quorvel
