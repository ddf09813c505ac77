// Serves the bundled sample site on loopback so that a first check needs no network.
// Prints its address on the first line of standard output and serves until it is terminated.
// With --slow, every answer but the page's own waits a while, longer for some addresses than for
// others, so that a check of the site can be seen in progress.

#include <chrono>
#include <cstring>
#include <httplib.h>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    const bool slow = argc == 3 && std::strcmp(argv[1], "--slow") == 0;
    if (argc != 2 && !slow) {
        std::cerr << "usage: quorvane-sample-server [--slow] FOLDER\n";
        return 2;
    }
    const char* folder = argv[argc - 1];
    httplib::Server server;
    if (!server.set_mount_point("/", folder)) {
        std::cerr << "quorvane-sample-server: no such folder: " << folder << '\n';
        return 1;
    }
    // The regatta page moved; its old address answers with a permanent redirect.
    server.Get("/docs/regatta.html", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/docs/regatta-2026.html", 301);
    });
    // The partner clubs' server turns away whatever it takes for a robot.
    server.Get("/partners/", [](const httplib::Request&, httplib::Response& response) {
        response.status = 999;
        response.set_content("Request denied", "text/plain");
    });
    if (slow) {
        server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
            if (request.path != "/" && request.path != "/index.html") {
                std::size_t sum = 0;
                for (const char c : request.path) {
                    sum += static_cast<unsigned char>(c);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(400 * (sum % 5)));
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    }
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::cerr << "quorvane-sample-server: cannot listen on 127.0.0.1\n";
        return 1;
    }
    std::cout << "http://127.0.0.1:" << port << "/" << std::endl;
    server.listen_after_bind();
    return 0;
}
