#pragma once

class KcServicesServer;
class KcDemoDataStore;

// The user-action sink: "api/useraction/report" keeps each report it receives;
// "api/useraction/feedback" keeps a user's feedback ("feedback", "contact", "uid").
namespace KcUserActionEndpoints {

void install(KcServicesServer& server, KcDemoDataStore& store);

} // namespace KcUserActionEndpoints
