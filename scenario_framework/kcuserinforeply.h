#pragma once

#include <QJsonObject>
#include <QString>

// Turns the back end's answer to a user-info request into the user record the classroom manager
// adds. The answer is checked first: a uid the back end names must be a decimal uid.
class KcUserInfoReply
{
public:
    explicit KcUserInfoReply(const QJsonObject& reply);

    // False when the answer adds no user; problem() then says why.
    bool hasRecord() const { return m_problem.isEmpty(); }
    QJsonObject record() const { return m_record; }
    QString problem() const { return m_problem; }

private:
    void readKnownUser(const QJsonObject& data);
    void readRefusal(const QJsonObject& reply);
    // The uid as decimal text, or empty (with the problem set) when value is not a uid.
    QString uidText(const QJsonValue& value, const char* member);

    QJsonObject m_record;
    QString m_problem;
};
