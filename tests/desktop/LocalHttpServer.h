/*
 * Serves HTTP on a port the OS picks, using Qt signals, so it only answers while the test runs the
 * event loop. Each connection keeps its own buffer. `receive` adds incoming bytes to it and
 * answers every complete request in it, which handles requests split across reads and requests
 * sent back to back. Tests set `status`, `location`, `bodies` and `answers` before the client
 * calls, then read `requests` afterwards.
 */
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/QtPolling.h"

namespace quorvel {

// A small HTTP/1.1 server on 127.0.0.1 for adapter tests: records each request and
// answers it with `status` and the body given for its path (empty when none is), with
// `location`, when set, as the Location header, or not at all while `answers` is false.
class LocalHttpServer {
public:
    struct Request {
        std::string method;
        std::string path;
        std::string contentType;
        std::string body;
    };

    LocalHttpServer() {
        // Port 0 lets the OS choose a free port, which address() reports.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Shared, so the buffer lives as long as the connection's lambda and keeps partial
                // requests between reads.
                auto buffer = std::make_shared<QByteArray>();
                // With the socket as context, the connection ends when the socket is deleted.
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket, buffer] { receive(*socket, *buffer); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    bool isListening() const { return server_.isListening(); }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(server_.serverPort()); }

    int status = 200;
    std::string location;
    bool answers = true;
    std::map<std::string, std::string> bodies;  // by path
    std::vector<Request> requests;

private:
    void receive(QTcpSocket& socket, QByteArray& buffer) {
        buffer += socket.readAll();
        while (answerOneRequest(socket, buffer)) {
        }
    }

    // Answers the first complete request in `buffer` and removes it from there.
    bool answerOneRequest(QTcpSocket& socket, QByteArray& buffer) {
        // Without a blank line the headers are incomplete, so nothing is used up and the next read
        // adds to the buffer.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) return false;
        // Splitting on '\n' leaves a '\r' on each line, and the trimming below removes it.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        Request request{requestLine.value(0).toStdString(), requestLine.value(1).toStdString(), {}, {}};
        qsizetype contentLength = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") contentLength = value.toLongLong();
            if (name == "content-type") request.contentType = value.toStdString();
        }
        // With headerEnd 40 and Content-Length 5, the request needs 49 bytes; below that, the code
        // waits for more data.
        if (buffer.size() < headerEnd + 4 + contentLength) return false;
        request.body = buffer.mid(headerEnd + 4, contentLength).toStdString();
        // Removing the request lets the loop in receive find the next one.
        buffer.remove(0, headerEnd + 4 + contentLength);
        const auto found = bodies.find(request.path);
        // A path with no entry in `bodies` gets an empty body.
        const QByteArray body = found == bodies.end() ? QByteArray() : QByteArray::fromStdString(found->second);
        requests.push_back(std::move(request));
        // The request is still recorded and used up, but the client gets no reply.
        if (!answers) return true;
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) +
                            " Status\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        if (!location.empty()) answer += "Location: " + QByteArray::fromStdString(location) + "\r\n";
        socket.write(answer + "\r\n" + body);
        return true;
    }

    QTcpServer server_;
};

}  // namespace quorvel
