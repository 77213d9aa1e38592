#pragma once

class KcDemoDataStore;
class KcServicesServer;

// "api/course/list": the courses of one classroom ("e_code") as the course page lists them and
// the teaching screens read them.
namespace KcCourseListEndpoints {

void install(KcServicesServer& server, const KcDemoDataStore& store);

} // namespace KcCourseListEndpoints
