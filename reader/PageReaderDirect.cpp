#include "http/DirectHttpClient.h"
#include "reader/PageReader.h"

#include <cstdio>

namespace quorvane {

void PageReader::FetchDirect(const std::string& pageAddress)
{
    std::string postData;
    GetPostData(postData);
    DirectHttpClient client;
    client.stopToken = stopToken;
    client.connectTimeout = request.connectTimeout;
    client.receiveTimeout = request.idleTimeout;
    // An owner that names no agent keeps the client's own.
    if (!agent.empty()) {
        client.SetAgent(agent);
    }
    const char* body = client.Request(pageAddress.c_str(), true, postData.c_str(), -1);
    // The body keeps every byte, NUL bytes included; a failed request leaves the page empty.
    pageText = body != nullptr ? std::move(client.responseBuffer) : std::string();
    finalAddress = pageAddress;
    statusText = client.lastErrorText;
    const int status = client.GetStatusCode();
    statusCode = static_cast<unsigned>(status);
    contentType = body != nullptr ? client.contentType : std::string();
    if (status / 100 != 2) {
        char text[64];
        std::snprintf(text, sizeof text, "Error %d fetching resource", status);
        failed = true;
        errorText = text;
    }
}

} // namespace quorvane
