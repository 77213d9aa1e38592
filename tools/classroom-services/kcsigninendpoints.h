#pragma once

#include <QString>

#include <functional>

class KcServicesServer;
class KcDemoDataStore;

// Sign-in and enrolment of classroom devices: device information ("api/equipment/equipinfo"),
// the IM signature ("/api/im/getsign"), account sign-in ("api/user/login"), the account's
// classroom ("api/euser/expuserlogin"), the school lookup ("api/user/getschoolbycode") and the
// device registration ("api/equipment/register").
namespace KcSignInEndpoints {

// errCode values of the refusals, as the school back end answers them.
constexpr int ErrBadParameter = 1;
constexpr int ErrBadAccount = 2;
constexpr int ErrUnknownDevice = 3; // the client then offers the sign-in window
constexpr int ErrDeviceDisabled = 4;
constexpr int ErrUnknownSchool = 5;
constexpr int ErrSignatureNotRegistered = 6; // the IM broker could not be told of the signature

// Called with each IM signature before it is handed out (the IM user name and the signature);
// false refuses the request.
using SignatureIssued = std::function<bool(const QString& identifier, const QString& sign)>;

void install(KcServicesServer& server, KcDemoDataStore& store, SignatureIssued onSignatureIssued = {});

} // namespace KcSignInEndpoints
