#pragma once
// Test double of a web server: listens on 127.0.0.1 on a free port and
// answers every GET with one status and body, or takes the request and
// never answers. Nothing reaches the network.
//
//   localHttpServer server;
//   QCoreApplication::setOrganizationDomain(server.domain());   // "http://127.0.0.1:<port>/"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <vector>

#include <gtest/gtest.h>

class localHttpServer : public QObject {
public:
    int status = 200;
    QByteArray body;
    bool silent = false;
    std::vector<QByteArray> paths;  // of the requests, in order

    localHttpServer() {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }
    QString domain() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }

private:
    void serve(QTcpSocket* socket) {
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n")) return;
        paths.push_back(request.split(' ').value(1));
        m_pending.erase(socket);
        if (silent) return;
        const QByteArray reason = status == 200 ? "OK" : "Not Found";
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reason +
                      "\r\nContent-Type: text/xml\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::map<QTcpSocket*, QByteArray> m_pending;
};

