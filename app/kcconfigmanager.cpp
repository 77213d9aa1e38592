/*
 * Keeps a fixed set of named settings in memory, seeded with defaults, and mirrors them in an XML
 * file. The constructor loads that file, or writes it when there is none, and then publishes some
 * values as application properties. Getting and setting work on the in-memory map, and a change
 * reaches the disk with saveConfig. A file of an older layout is merged over the defaults and
 * written back at once.
 */
#include "kcconfigmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

const char kAudioProperty[] = "ID_AUDOI_PROPERTY";
const char kVideoProperty[] = "ID_VIDEO_PROPERTY";
const char kOldLayoutName[] = "videoInput";
constexpr int kIndent = 4;

// The names whose absence marks a file as an older layout. The other nine settings can be absent
// without starting a migration.
const QStringList& requiredNames()
{
    static const QStringList names = {
        QStringLiteral("videoCurCamera"), QStringLiteral("videoSpeakerAddressVisible"),
        QStringLiteral("videoStudentAddressVisible"), QStringLiteral("isHD"),
        QStringLiteral("OVERMODE"), QStringLiteral("AES"), QStringLiteral("AGC")};
    return names;
}

// The members of the ID_VIDEO_PROPERTY map. isHD is not among them; the constructor publishes it
// separately.
const QStringList& videoPropertyNames()
{
    static const QStringList names = {
        QStringLiteral("videoSpeakerInput"), QStringLiteral("videoSpeakerAddress"),
        QStringLiteral("videoSpeakerAddressVisible"), QStringLiteral("videoStudentInput"),
        QStringLiteral("videoStudentAddress"), QStringLiteral("videoBoothInput"),
        QStringLiteral("videoRecordAddress"), QStringLiteral("videoStudentAddressVisible"),
        QStringLiteral("videoCurCamera"), QStringLiteral("AES"), QStringLiteral("AGC"),
        QStringLiteral("OVERMODE")};
    return names;
}

// Does nothing while no application object exists, since instance() is null then.
void setAppProperty(const char* name, const QVariant& value)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(name, value);
}

} // namespace

KcConfigManager::KcConfigManager(IKcNetWorkManager* network, QObject* parent)
    : QObject(parent)
    , m_appName(QStringLiteral("VaronClass"))
    , m_network(network)
{
    m_fileName = m_appName + QStringLiteral(".xml");
    // The defaults must be in place before load(), which writes m_values when there is no file and
    // merges an older file over m_defaults.
    m_values = defaultValues();
    m_defaults = m_values;
    load();
    // Called for its side effect: videoProperty sets the application properties. The returned map
    // is not needed.
    getConfigValue(QLatin1String(kVideoProperty));
    setAppProperty("isHD", m_values.value(QStringLiteral("isHD")).toString());
}

KcConfigManager::~KcConfigManager() = default;

// isHD and the two address visibility flags are the texts "true" or "false", while autoAdjustVoice
// is a bool. Once read from a file every value is a text, so readers convert to the type they
// need.
QMap<QString, QVariant> KcConfigManager::defaultValues()
{
    return {
        {QStringLiteral("AES"), QStringLiteral("{\"che.audio.AESforSpeaker\":true}")},
        {QStringLiteral("AGC"), QStringLiteral("{\"che.audio.enable.agc\":false}")},
        {QStringLiteral("OVERMODE"), QStringLiteral("{\"che.audio.voice_over_mode\":true}")},
        {QStringLiteral("audioMicrophone"), QString()},
        {QStringLiteral("audioSpeaker"), QString()},
        {QStringLiteral("autoAdjustVoice"), false},
        {QStringLiteral("isHD"), QStringLiteral("true")},
        {QStringLiteral("videoBoothInput"), QString()},
        {QStringLiteral("videoCurCamera"), QStringLiteral("ID_VIDEO_SCENARIO_TEACHER")},
        {QStringLiteral("videoRecordAddress"), QString()},
        {QStringLiteral("videoSpeakerAddress"), QString()},
        {QStringLiteral("videoSpeakerAddressVisible"), QStringLiteral("false")},
        {QStringLiteral("videoSpeakerInput"), QString()},
        {QStringLiteral("videoStudentAddress"), QString()},
        {QStringLiteral("videoStudentAddressVisible"), QStringLiteral("false")},
        {QStringLiteral("videoStudentInput"), QString()},
    };
}

// One absent required name is enough, and so is the old name. All seven required names give false,
// the same seven plus "videoInput" give true, and an empty list gives true.
bool KcConfigManager::needsMigration(const QStringList& names)
{
    if (names.contains(QLatin1String(kOldLayoutName)))
        return true;
    for (const QString& name : requiredNames()) {
        if (!names.contains(name))
            return true;
    }
    return false;
}

QObject* KcConfigManager::getObject()
{
    return this;
}

// Stored settings are looked up first, then the two group names, whose maps are built on each
// call. An unknown key gives an empty text, not an invalid QVariant.
QVariant KcConfigManager::getConfigValue(QString key)
{
    const auto it = m_values.constFind(key);
    if (it != m_values.constEnd())
        return it.value();
    if (key == QLatin1String(kAudioProperty))
        return audioProperty();
    if (key == QLatin1String(kVideoProperty))
        return videoProperty();
    return QString();
}

// Changes existing names only, so a mistyped key cannot add an item to the file. Nothing is
// written to disk here.
void KcConfigManager::setConfigValue(QString key, QVariant value)
{
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        qDebug() << "KcConfigManager: no setting named" << key;
        return;
    }
    it.value() = value;
}

void KcConfigManager::saveConfig()
{
    writeFile(m_values);
}

QString KcConfigManager::filePath() const
{
    // cleanPath folds the double slash that a folder ending in a slash would give.
    return QDir::cleanPath(m_folder + QLatin1Char('/') + m_fileName);
}

QVariantMap KcConfigManager::audioProperty() const
{
    QVariantMap map;
    map.insert(QStringLiteral("audioSpeaker"), m_values.value(QStringLiteral("audioSpeaker")).toString());
    map.insert(QStringLiteral("audioMicrophone"),
               m_values.value(QStringLiteral("audioMicrophone")).toString());
    // A value read from the file is a text; toBool takes "false", "0" and an empty text as false
    // and other texts as true.
    map.insert(QStringLiteral("autoAdjustVoice"),
               m_values.value(QStringLiteral("autoAdjustVoice")).toBool());
    return map;
}

QVariantMap KcConfigManager::videoProperty()
{
    QVariantMap map;
    for (const QString& name : videoPropertyNames())
        map.insert(name, m_values.value(name).toString());

    setAppProperty("AES", m_values.value(QStringLiteral("AES")).toString());
    setAppProperty("AGC", m_values.value(QStringLiteral("AGC")).toString());
    setAppProperty("OVERMODE", m_values.value(QStringLiteral("OVERMODE")).toString());
    // ID_VIDEO_PROPERTY is set once: a map already there stays, while the returned map holds the
    // current values. AES, AGC and OVERMODE above are refreshed on each call.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && !app->property(kVideoProperty).isValid())
        app->setProperty(kVideoProperty, map);
    return map;
}

void KcConfigManager::load()
{
    // Only the first search path counts. When the folder cannot be created, loading goes on and
    // the settings live in memory.
    const QStringList folders = QDir::searchPaths(QStringLiteral("configDir"));
    m_folder = folders.isEmpty() ? QString() : folders.first();
    if (!m_folder.isEmpty() && !QFileInfo(m_folder).isDir() && !QDir().mkpath(m_folder))
        qWarning() << "KcConfigManager: cannot create the settings folder" << m_folder;

    // First start: the defaults already in m_values become the file.
    if (!QFileInfo::exists(filePath())) {
        writeFile(m_values);
        return;
    }

    QMap<QString, QVariant> read;
    if (!readFile(&read))
        return; // a damaged file leaves the defaults in use and stays until the next save
    if (!needsMigration(read.keys())) {
        m_values = read;
        return;
    }

    // An older layout: the settings of the current layout that the file holds are kept, the
    // rest take their defaults, and the file is rewritten so later saves keep this layout.
    QMap<QString, QVariant> merged = m_defaults;
    // Names outside the current layout are dropped. A file with "audioSpeaker" and "videoInput"
    // keeps its speaker, loses "videoInput" and gets defaults for the other fifteen.
    for (auto it = read.constBegin(); it != read.constEnd(); ++it) {
        if (merged.contains(it.key()))
            merged.insert(it.key(), it.value());
    }
    qInfo() << "KcConfigManager: settings of an older layout rewritten in the current one";
    m_values = merged;
    writeFile(m_values);
}

// Returns false before touching *values when the file cannot be opened or parsed, so the caller's
// map is replaced only by a well-formed file.
bool KcConfigManager::readFile(QMap<QString, QVariant>* values) const
{
    QFile file(filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "KcConfigManager: cannot read" << file.fileName() << file.errorString();
        return false;
    }
    QDomDocument document;
    QString error;
    int line = 0;
    if (!document.setContent(&file, false, &error, &line)) {
        qWarning() << "KcConfigManager: ignoring the damaged settings file" << file.fileName()
                   << "line" << line << error;
        return false;
    }
    values->clear();
    const QDomElement root = document.documentElement();
    for (QDomElement settings = root.firstChildElement(); !settings.isNull();
         settings = settings.nextSiblingElement()) {
        if (settings.tagName() != QLatin1String("Settings"))
            continue;
        for (QDomElement item = settings.firstChildElement(); !item.isNull();
             item = item.nextSiblingElement()) {
            // A name that occurs twice keeps its last value, also across several Settings
            // elements, as they share one map.
            values->insert(item.attribute(QStringLiteral("name")),
                           item.attribute(QStringLiteral("value")));
        }
    }
    return true;
}

void KcConfigManager::writeFile(const QMap<QString, QVariant>& values) const
{
    // Written whole to a temporary file and renamed, so a crash never leaves half a file.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "KcConfigManager: cannot write" << file.fileName() << file.errorString();
        return;
    }
    // RTSP addresses may carry a camera's password.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The stream writer keeps the attribute order (name, then value) that QDom would shuffle.
    QXmlStreamWriter xml(&file);
    // Set before writeStartDocument, which names the encoding in the XML declaration.
    xml.setCodec("UTF-8");
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(kIndent);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Configuration"));
    xml.writeStartElement(QStringLiteral("Settings"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeAttribute(QStringLiteral("CompactMode"), QStringLiteral("1"));
    // QMap iterates in key order, so the items are sorted by name and equal settings give an equal
    // file. toString writes the bool as "true" or "false".
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        xml.writeEmptyElement(QStringLiteral("item"));
        xml.writeAttribute(QStringLiteral("name"), it.key());
        xml.writeAttribute(QStringLiteral("value"), it.value().toString());
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    // commit() does the rename and fails if an earlier write failed; the previous file then stays
    // in place.
    if (xml.hasError() || !file.commit())
        qWarning() << "KcConfigManager: cannot write" << file.fileName() << file.errorString();
}
