/*
 * Serves HTTP over a loopback socket, one connection at a time: read a head, record it, call the
 * handler, send the reply, close. The constructor binds and listens before starting the thread, so
 * the port is known once it returns. The recorded requests are shared between the server thread
 * and callers under m_mutex.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_handler(std::move(handler))
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // The port stays zero, which lets the kernel choose a free one; getsockname then writes the
    // chosen port into address.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_socket, 8) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // On failure no thread starts and the port stays 0; the destructor still closes a socket
        // that was created.
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The flag must be set before the join or serve would not return, and the socket is closed
    // after it so the thread does not poll a closed descriptor.
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_socket >= 0) {
        ::close(m_socket);
    }
}

QByteArray LoopbackHttpServer::address() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_port) + "/search";
}

QList<QByteArray> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LoopbackHttpServer::serve()
{
    while (!m_stop) {
        pollfd listening{m_socket, POLLIN, 0};
        // Waking every 50 ms lets the loop see m_stop; a plain blocking accept could hold up the
        // destructor.
        if (::poll(&listening, 1, 50) <= 0) {
            continue;
        }
        const int client = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        QByteArray request;
        char buffer[4096];
        // A head may arrive in pieces. Reading stops at the blank line, after two seconds of
        // silence, or on close or error, and whatever came is still recorded and handled.
        while (!request.contains("\r\n\r\n")) {
            pollfd readable{client, POLLIN, 0};
            if (::poll(&readable, 1, 2000) <= 0) {
                break;
            }
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            request.append(buffer, static_cast<int>(n));
        }
        {
            // The lock covers just the append, so the handler runs without it and may call
            // requests().
            std::lock_guard lock(m_mutex);
            m_requests.append(request);
        }
        const Response response = m_handler(request);
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\nContent-Type: application/json\r\n" +
                           "Content-Length: " + QByteArray::number(response.body.size()) +
                           "\r\nConnection: close\r\n\r\n" + response.body;
        // send may take part of the reply, so the rest is offered again. MSG_NOSIGNAL turns a
        // client that hung up into an error instead of a SIGPIPE.
        for (qsizetype sent = 0; sent < reply.size();) {
            const ssize_t n = ::send(client, reply.constData() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                break;
            }
            sent += n;
        }
        ::close(client);
    }
}
