#pragma once

#include <QString>

class KcServicesServer;
class KcDemoDataStore;

// The update check: "api/version/check" with "version" and "project".
namespace KcVersionEndpoints {

void install(KcServicesServer& server, const KcDemoDataStore& store);

// <0, 0, >0 as a is older, the same, newer than b; dotted numbers ("1.10.2"), missing parts are 0.
int compareVersions(const QString& a, const QString& b);

} // namespace KcVersionEndpoints
