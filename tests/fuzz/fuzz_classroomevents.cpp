// Group messages of the course as the IM client hands them to the event handler. The first byte
// picks the sender: the speaker, this classroom, another member, or not known. Whatever reaches
// a screen must have passed the sender rules.
#include "kceventhandler.h"
#include "kcfuzzapp.h"
#include "kcfuzzclassroom.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KcFuzzApp::ensure(true);
    KcFuzzClassroom& classroom = KcFuzzClassroom::instance();
    if (size < 1)
        return 0;
    const QString text = KcFuzzApp::text(data + 1, size - 1);
    const QString senders[] = {QString::number(KcFuzzClassroom::SpeakerUid),
                               QString::number(KcFuzzClassroom::OwnUid), QStringLiteral("200999")};
    const int choice = data[0] % 4;
    classroom.resetDispatched();
    if (choice == 3)
        classroom.handler()->slotOnReceiveImMessage(QLatin1String(KcFuzzClassroom::CourseId), text);
    else
        classroom.handler()->slotOnReceiveImMessageFrom(QLatin1String(KcFuzzClassroom::CourseId), senders[choice], text);
    KcFuzzApp::processEvents();

    if (classroom.dispatched() && choice != 3) {
        QByteArray bytes = text.toUtf8();
        bytes.truncate(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
        const QJsonObject message = QJsonDocument::fromJson(bytes).object();
        KC_FUZZ_CHECK(KcEventHandler::senderRefusal(message.value("eventid").toString(), message, senders[choice],
                                                    KcFuzzClassroom::SpeakerUid)
                              .isEmpty());
    }
    return 0;
}
