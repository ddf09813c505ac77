// Serves the bundled sample site on loopback so that a first check needs no network.
// Prints its address on the first line of standard output and serves until it is terminated.

#include <httplib.h>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: quorvane-sample-server FOLDER\n";
        return 2;
    }
    httplib::Server server;
    if (!server.set_mount_point("/", argv[1])) {
        std::cerr << "quorvane-sample-server: no such folder: " << argv[1] << '\n';
        return 1;
    }
    // The regatta page moved; its old address answers with a permanent redirect.
    server.Get("/docs/regatta.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/docs/regatta-2026.html", 301);
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::cerr << "quorvane-sample-server: cannot listen on 127.0.0.1\n";
        return 1;
    }
    std::cout << "http://127.0.0.1:" << port << "/" << std::endl;
    server.listen_after_bind();
    return 0;
}
