#pragma once

class KcServicesServer;
class KcDemoDataStore;

// Accounts and classroom devices: "api/user/userinfo" by "uid" (a device's e_code).
namespace KcUserEndpoints {

void install(KcServicesServer& server, const KcDemoDataStore& store);

} // namespace KcUserEndpoints
