#pragma once

namespace bridge {
class Binder;
}

namespace CorvaneFramework {

// HTTPRequest, HTTPResponse, HTTPDownLoad, HTTPUpload and NetworkManager's HTTP members.
void RegisterWebBindings(bridge::Binder& binder);

}  // namespace CorvaneFramework
