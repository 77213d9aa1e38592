#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <optional>

// The demo school's data the services answer from, loaded from a JSON file and checked:
//   "schools": [{"code", "id", "name", "province", "city", "county"}]
//   "devices": [{"device_id" (decimal digits, what the device is enrolled under), "e_code" (decimal
//                digits, the classroom's uid), "school" (a school code), "classroom", "enrolled",
//                "realname", "mobile"}]; no device id equals any uid, so the two cannot be confused
//   "courses": [{"sc_id", "sc_course_number", "type", "title", "start_time", "end_time"
//                ("yyyy-MM-dd HH:mm:ss"), "speaker" (an e_code), "members" ([e_code])}]
//                optional: "sc_type", "sc_status", "sm_member_status" (texts the course records
//                carry), "daily" (the course runs at its times of day on every day)
//   "latestVersion", "downloadUrl" (optional): what the version check offers.
// Safe to use from the server's worker threads.
class KcDemoDataStore
{
public:
    bool load(const QString& path, QString* error);
    bool loadJson(const QByteArray& json, QString* error);

    std::optional<QJsonObject> schoolByCode(const QString& code) const;
    // The device of this classroom uid.
    std::optional<QJsonObject> device(const QString& eCode) const;
    // The device enrolled under this device id.
    std::optional<QJsonObject> deviceById(const QString& deviceId) const;
    std::optional<QJsonObject> schoolById(const QString& id) const;
    // The device whose account has this "mobile" (devices may carry "mobile" and "password").
    std::optional<QJsonObject> deviceByMobile(const QString& mobile) const;
    // Enrols a new device of the school under the next free e_code (its uid) and a new device id
    // that is no uid; returns it.
    QJsonObject registerDevice(const QString& schoolCode, const QString& classroom, int students);
    QJsonArray courses() const;
    QString latestVersion() const;
    QString downloadUrl() const;

    void addUserAction(const QJsonObject& action);
    QJsonArray userActions() const;
    // Keeps one feedback; returns how many are kept.
    int addFeedback(const QJsonObject& feedback);

    static constexpr const char* TimeFormat = "yyyy-MM-dd HH:mm:ss";

private:
    mutable QMutex m_mutex;
    QJsonArray m_schools;
    QJsonArray m_devices;
    QJsonArray m_courses;
    QString m_latestVersion;
    QString m_downloadUrl;
    QJsonArray m_userActions;
    QJsonArray m_feedbacks;
};
