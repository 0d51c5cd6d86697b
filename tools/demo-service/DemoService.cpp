#include "DemoService.h"

#include "DemoImages.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace enarvi::demo {
namespace {

using Json = nlohmann::ordered_json;

constexpr char kJsonType[] = "application/json; charset=utf-8";

Json failure(const std::string &msg)
{
    return Json{{"code", "500"}, {"msg", msg}};
}

void replaceAll(std::string &text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Puts the service's own address wherever a catalogue file says "{BASE}".
void fillBase(Json &value, const std::string &base)
{
    if (value.is_string()) {
        std::string text = value.get<std::string>();
        replaceAll(text, "{BASE}", base);
        value = text;
    } else if (value.is_structured()) {
        for (auto &item : value) {
            fillBase(item, base);
        }
    }
}

} // namespace

DemoService::DemoService(ServiceOptions options)
    : m_options(std::move(options))
    , m_versionCode(m_options.versionCode)
    , m_versionUrl(m_options.versionUrl)
{
    if (!m_options.certificateFile.empty() && !m_options.privateKeyFile.empty()) {
        m_server =
            std::make_unique<httplib::SSLServer>(m_options.certificateFile.c_str(), m_options.privateKeyFile.c_str());
    } else {
        m_server = std::make_unique<httplib::Server>();
    }
    installRoutes();
}

DemoService::~DemoService()
{
    stop();
}

bool DemoService::start(int port)
{
    if (!m_server->is_valid()) {
        return false;
    }
    m_port =
        port == 0 ? m_server->bind_to_any_port("127.0.0.1") : (m_server->bind_to_port("127.0.0.1", port) ? port : -1);
    if (m_port <= 0) {
        return false;
    }
    // The socket already listens after binding: connections made before the thread runs just queue.
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    return true;
}

void DemoService::stop()
{
    if (m_thread.joinable()) {
        m_server->stop();
        m_thread.join();
    }
}

std::string DemoService::baseUrl() const
{
    const bool tls = !m_options.certificateFile.empty();
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port);
}

void DemoService::setVersion(const std::string &code, const std::string &url)
{
    std::lock_guard lock(m_mutex);
    m_versionCode = code;
    m_versionUrl = url;
}

std::vector<RecordedRequest> DemoService::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void DemoService::clearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

void DemoService::record(const httplib::Request &request)
{
    if (request.path.starts_with("/__admin/")) {
        return;
    }
    std::lock_guard lock(m_mutex);
    m_requests.push_back({request.method, request.path, request.body});
}

Json DemoService::loadCatalogFile(const std::string &name) const
{
    std::ifstream file(m_options.catalogFolder + "/" + name);
    if (!file) {
        throw std::runtime_error("catalogue file " + name + " is missing");
    }
    Json value = Json::parse(file);
    fillBase(value, baseUrl());
    return value;
}

void DemoService::send(const httplib::Request &request, httplib::Response &response, Json reply)
{
    std::string body = reply.dump();
    if (const auto fault = m_faults.find(request.path)) {
        if (fault->delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
        }
        if (fault->status != 0) {
            response.status = fault->status;
        }
        if (fault->code) {
            reply["code"] = *fault->code;
        }
        if (fault->msg) {
            reply["msg"] = *fault->msg;
        }
        body = fault->rawBody ? fault->rawBody->dump() : reply.dump();
        if (fault->body == "empty") {
            body.clear();
        } else if (fault->body == "blank") {
            body = " \r\n\t ";
        } else if (fault->body == "malformed") {
            body = "{\"code\": \"200\", \"data\": [";
        } else if (fault->body == "array") {
            body = "[{\"code\": \"200\"}]";
        }
    }
    response.set_content(body, kJsonType);
}

void DemoService::installRoutes()
{
    httplib::Server &server = *m_server;
    server.set_payload_max_length(64 * 1024 * 1024);
    server.set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &) {
        record(request);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_exception_handler([](const httplib::Request &, httplib::Response &response, std::exception_ptr error) {
        std::string what = "internal error";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            what = e.what();
        } catch (...) {
        }
        response.status = 200;
        response.set_content(failure(what).dump(), kJsonType);
    });
    server.set_error_handler([](const httplib::Request &, httplib::Response &response) {
        if (response.body.empty()) {
            response.set_content(failure("HTTP " + std::to_string(response.status)).dump(), kJsonType);
        }
    });

    server.Post("/api/wl/checkAppVersion", [this](const httplib::Request &request, httplib::Response &response) {
        if (!request.has_param("kode") || !request.has_param("os") || !request.has_param("versi")) {
            send(request, response, failure("Parameter kode, os dan versi wajib diisi"));
            return;
        }
        std::string code;
        std::string url;
        {
            std::lock_guard lock(m_mutex);
            code = m_versionCode;
            url = m_versionUrl;
        }
        Json reply;
        reply["code"] = code;
        if (code == "200") {
            reply["msg"] = "Versi aplikasi sudah yang terbaru";
        } else if (code == "300") {
            reply["msg"] = "Update baru telah tersedia";
            reply["url"] = url;
        } else {
            reply["msg"] = "Versi aplikasi ini tidak lagi didukung. Silakan hubungi perpustakaan.";
        }
        send(request, response, std::move(reply));
    });

    server.Get("/api/wl/mitra", [this](const httplib::Request &request, httplib::Response &response) {
        send(request, response, Json{{"code", "200"}, {"msg", "OK"}, {"data", loadCatalogFile("settings.json")}});
    });

    server.Get(R"(/prod/img/logo/([A-Za-z0-9._-]+\.png))",
               [](const httplib::Request &request, httplib::Response &response) {
                   response.set_content(logoPng(request.matches[1], "Lembara"), "image/png");
               });

    // Loopback-only test controls.
    server.Post("/__admin/fault", [this](const httplib::Request &request, httplib::Response &response) {
        const Json spec = Json::parse(request.body);
        m_faults.set(spec.at("path").get<std::string>(), FaultTable::fromJson(spec));
        response.set_content(R"({"code":"200"})", kJsonType);
    });
    server.Post("/__admin/clear", [this](const httplib::Request &, httplib::Response &response) {
        m_faults.clear();
        clearRequests();
        response.set_content(R"({"code":"200"})", kJsonType);
    });
    server.Post("/__admin/version", [this](const httplib::Request &request, httplib::Response &response) {
        const Json spec = Json::parse(request.body);
        setVersion(spec.value("code", std::string("200")), spec.value("url", std::string()));
        response.set_content(R"({"code":"200"})", kJsonType);
    });
    server.Get("/__admin/requests", [this](const httplib::Request &, httplib::Response &response) {
        Json list = Json::array();
        for (const RecordedRequest &recorded : requests()) {
            list.push_back({{"method", recorded.method}, {"path", recorded.path}, {"body", recorded.body}});
        }
        response.set_content(list.dump(), kJsonType);
    });
}

} // namespace enarvi::demo
