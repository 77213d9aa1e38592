#pragma once

class KcServicesServer;
class KcDemoDataStore;

// The course-action report: "api/einteract/courseaction" with "sa_course_id" (a course's
// "sc_id"), "sa_action_type" (a positive whole number as text) and either "sa_code" (the
// reporting classroom account) or "sa_uid" (the user the action was about). A report about a
// course of the demo data is accepted; anything else is answered with "success" false, as the
// back end does, so that callers can exercise their repeats.
namespace KcCourseActionEndpoints {

void install(KcServicesServer& server, const KcDemoDataStore& store);

} // namespace KcCourseActionEndpoints
