/*
 * Makes the HTTP classes available to scripts by registering them with the binder under their
 * CorvaneFramework names. Requests and responses are described directly, while downloads and
 * uploads add their own members and then receive a common set from one template. The manager's
 * creation functions are bound last. Script callbacks are wrapped in native handlers at the moment
 * a task is built.
 */
#include "framework/network/web/web_bindings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bridge/binder.h"
#include "framework/core/async_task.h"
#include "framework/core/corvane_manager.h"
#include "framework/network/socket/network_manager.h"
#include "framework/network/web/http_download.h"
#include "framework/network/web/http_request.h"
#include "framework/network/web/http_response.h"
#include "framework/network/web/http_upload.h"
#include "framework/network/web/lua_handlers.h"

namespace CorvaneFramework {

namespace {

// Registers the request with AsyncTask as its base, and the response object as a class that
// scripts can also construct themselves.
void RegisterRequest(bridge::Binder& binder) {
  binder.Class<HTTPRequest, AsyncTask>("CorvaneFramework.HTTPRequest")
      .Factory([](const std::string& url, const std::string& method, int timeout,
                  bridge::LuaFunction callback) {
        // Scripts pass the timeout before the callback here, while
        // NetworkManager::CreateHTTPRequest takes the callback first. The Lua function is moved
        // into the handler, which the request then holds.
        return std::make_shared<HTTPRequest>(url, method, timeout, LuaResponseHandler(std::move(callback)));
      })
      .Method("SetPostData", &HTTPRequest::SetPostData)
      .Method("AddPostData", &HTTPRequest::AddPostData)
      .Method("SetProxy", &HTTPRequest::SetProxy)
      .Method("Start", &HTTPRequest::Start)
      .Method("Run", &HTTPRequest::Run)
      .Method("RunHttpsProxy", &HTTPRequest::RunHttpsProxy)
      .Method("Close", &HTTPRequest::Close)
      .WriteOnly("ContentType", &HTTPRequest::SetContentType);

  // `Error` is set through an optional, so a script can also assign no error at all, which is
  // different from an empty text.
  binder.Class<HTTPResponse>("CorvaneFramework.HTTPResponse")
      .Constructor<>()
      .Method("GetResponseText", &HTTPResponse::GetResponseText)
      .Method("SaveResponseToFile", &HTTPResponse::SaveResponseToFile)
      .Property("StatusCode", &HTTPResponse::StatusCode, &HTTPResponse::SetStatusCode)
      .Property(
          "Error", [](const HTTPResponse& r) { return r.Error(); },
          [](HTTPResponse& r, std::optional<std::string> error) { r.SetError(std::move(error)); });
}

// Adds the members that downloads and uploads have in common, so both look the same to scripts. It
// compiles only for a Task that offers every name used here; a new shared member has to exist in
// both classes.
template <class Task>
void TaskState(bridge::ClassBuilder<Task>& cls) {
  // Lambdas taking the concrete Task are used in place of member pointers, because a pointer to an
  // inherited member has the base class in its type.
  cls.Method("SetProxy", [](Task& t, const std::string& ip, int port) { t.SetProxy(ip, port); })
      .Method("Start", [](Task& t) { t.Start(); })
      .Method("Close", [](Task& t) { t.Close(); })
      .Method("Run", [](Task& t) { t.Run(); })
      .Property("Progress", [](const Task& t) { return t.Progress(); })
      .Property("Status", [](const Task& t) { return t.Status(); })
      .Property("HttpStatusCode", [](const Task& t) { return t.HttpStatusCode(); })
      .Property(
          "Error", [](const Task& t) { return t.Error(); },
          [](Task& t, const std::string& error) { t.SetError(error); })
      .Property("TotalLengthString", [](const Task& t) { return t.TotalLengthString(); })
      .Property(
          "TotalLength", [](const Task& t) { return t.TotalLength(); },
          [](Task& t, std::int64_t length) { t.SetTotalLength(length); });
}

// Registers both transfer tasks. Each builder is kept in a variable because TaskState adds further
// members to the same class afterwards.
void RegisterTransfers(bridge::Binder& binder) {
  auto download = binder.Class<HTTPDownLoad, AsyncTask>("CorvaneFramework.HTTPDownLoad");
  download
      .Factory([](const std::string& url, const std::string& savePath, int timeout,
                  bridge::LuaFunction callback) {
        // The callback is wrapped by LuaPlainHandler, not by the LuaResponseHandler that requests
        // use: a ProgressTask callback has no parameters, so a script reads the outcome from the
        // task's properties.
        return std::make_shared<HTTPDownLoad>(url, savePath, timeout, LuaPlainHandler(std::move(callback)));
      })
      .Method("GetDownLoadFileSize", &HTTPDownLoad::GetDownLoadFileSize);
  // Adds the start, close, progress and error members to those registered above.
  TaskState(download);

  auto upload = binder.Class<HTTPUpload, AsyncTask>("CorvaneFramework.HTTPUpload");
  upload
      .Factory([](const std::string& url, const std::string& fileName, const std::string& filePath,
                  int timeout, bridge::LuaFunction callback) {
        // The upload takes both a file name, which goes into the form, and a path, from which the
        // bytes are read; swapping these two texts would still compile.
        return std::make_shared<HTTPUpload>(url, fileName, filePath, timeout,
                                            LuaPlainHandler(std::move(callback)));
      })
      .Method("AddPostData", &HTTPUpload::AddPostData)
      .Property("ResponseText", &HTTPUpload::ResponseText, &HTTPUpload::SetResponseText);
  // The same call as for the download, so a change in the template reaches both classes.
  TaskState(upload);
}

// CreateHTTPRequest is overloaded, so its bare name does not say which function is meant. The two
// pointer types pick one overload each, and they must be changed together with the declarations in
// NetworkManager. Both are registered under one script name: one takes four arguments, the other
// six with the name lookup switch and the service URL. startHttpDNS is bound as a function without
// an instance.
void RegisterManager(bridge::Binder& binder) {
  using Plain = std::shared_ptr<HTTPRequest> (NetworkManager::*)(const std::string&, const std::string&,
                                                                 bridge::LuaFunction, int);
  using WithDns = std::shared_ptr<HTTPRequest> (NetworkManager::*)(
      const std::string&, const std::string&, bridge::LuaFunction, bool, const std::string&, int);
  // The manager's class may already carry the socket members; these join it.
  binder.Class<NetworkManager, CorvaneManager>("CorvaneFramework.NetworkManager")
      .Method("CreateHTTPRequest", static_cast<Plain>(&NetworkManager::CreateHTTPRequest))
      .Method("CreateHTTPRequest", static_cast<WithDns>(&NetworkManager::CreateHTTPRequest))
      .Method("DownLoadFile", &NetworkManager::DownLoadFile)
      .Method("CreateDownLoadFileRequest", &NetworkManager::CreateDownLoadFileRequest)
      .Method("UploadFile", &NetworkManager::UploadFile)
      .Method("CreateUploadFileRequest", &NetworkManager::CreateUploadFileRequest)
      .Function("startHttpDNS", &NetworkManager::startHttpDNS);
}

}  // namespace

// Each group registers its own classes with the same binder, which is used only by reference and
// stays with the caller.
void RegisterWebBindings(bridge::Binder& binder) {
  RegisterRequest(binder);
  RegisterTransfers(binder);
  RegisterManager(binder);
}

}  // namespace CorvaneFramework
