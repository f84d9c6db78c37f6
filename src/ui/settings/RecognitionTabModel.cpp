#include "RecognitionTabModel.h"

#include "core/AppSettings.h"
#include "recognition/RecognitionServerAddress.h"

#include <QPointer>

RecognitionTabModel::RecognitionTabModel(AppSettings& settings, Services services, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_services(std::move(services))
{
    connect(&m_settings, &AppSettings::recognitionServerChanged, this, &RecognitionTabModel::changed);
}

bool RecognitionTabModel::onServer() const { return m_settings.recognitionServer().enabled; }

QString RecognitionTabModel::address() const { return m_settings.recognitionServer().address; }

RecognitionServerProtocol RecognitionTabModel::protocol() const { return m_settings.recognitionServer().protocol; }

QString RecognitionTabModel::modelName() const { return m_settings.recognitionServer().model; }

QString RecognitionTabModel::certificateFile() const { return m_settings.recognitionServer().certificateFile; }

QString RecognitionTabModel::addressProblem() const
{
    // An empty address is no mistake until the user wants the server.
    if (address().trimmed().isEmpty() && !m_showAddressProblem)
        return {};
    return RecognitionServerAddress::check(address()).problem;
}

QString RecognitionTabModel::addressWarning() const
{
    return RecognitionServerAddress::check(address()).unencrypted ? RecognitionServerAddress::unencryptedWarning()
                                                                  : QString();
}

bool RecognitionTabModel::canTest() const
{
    return !m_testing && RecognitionServerAddress::check(address()).problem.isEmpty();
}

QString RecognitionTabModel::privacyCaption()
{
    return QStringLiteral("Auf einem Server verlässt jede Aufnahme diesen Computer: Talvinko schickt den Ton, "
                          "die Sprache und das Vokabular an den Server und bekommt den Text zurück. Talvinko "
                          "speichert weder Ton noch Text; der Server ist dein eigener.");
}

void RecognitionTabModel::refresh()
{
    if (m_keyRead || !m_services.readKey)
        return;
    m_keyRead = true;
    QPointer<RecognitionTabModel> self(this);
    m_services.readKey([self](const QString& key, const QString& problem) {
        if (!self)
            return;
        // A key typed while the store was asked wins.
        if (self->m_apiKey.isEmpty())
            self->m_apiKey = key;
        self->m_keyProblem = problem;
        emit self->changed();
    });
}

void RecognitionTabModel::setOnServer(bool onServer)
{
    RecognitionServer server = m_settings.recognitionServer();
    m_showAddressProblem = onServer;
    if (onServer && !RecognitionServerAddress::check(server.address).problem.isEmpty()) {
        emit changed();
        return;
    }
    server.enabled = onServer;
    store(server);
}

void RecognitionTabModel::setAddress(const QString& address)
{
    RecognitionServer server = m_settings.recognitionServer();
    server.address = address.trimmed();
    if (!RecognitionServerAddress::check(server.address).problem.isEmpty())
        server.enabled = false;
    m_testResult.clear();
    store(server);
}

void RecognitionTabModel::setProtocol(RecognitionServerProtocol protocol)
{
    RecognitionServer server = m_settings.recognitionServer();
    server.protocol = protocol;
    m_testResult.clear();
    store(server);
}

void RecognitionTabModel::setModelName(const QString& name)
{
    RecognitionServer server = m_settings.recognitionServer();
    server.model = name.trimmed();
    store(server);
}

void RecognitionTabModel::setCertificateFile(const QString& path)
{
    RecognitionServer server = m_settings.recognitionServer();
    server.certificateFile = path;
    m_testResult.clear();
    store(server);
}

void RecognitionTabModel::setApiKey(const QString& key)
{
    const QString trimmed = key.trimmed();
    if (trimmed == m_apiKey)
        return;
    m_apiKey = trimmed;
    m_testResult.clear();
    if (m_services.useKey)
        m_services.useKey(m_apiKey);
    if (m_services.writeKey) {
        QPointer<RecognitionTabModel> self(this);
        m_services.writeKey(m_apiKey, [self](const QString& problem) {
            if (!self)
                return;
            self->m_keyProblem = problem;
            emit self->changed();
        });
    }
    emit changed();
}

void RecognitionTabModel::testConnection()
{
    if (!canTest() || !m_services.probe)
        return;
    m_testing = true;
    m_testResult = QStringLiteral("Verbindung wird getestet…");
    emit changed();
    RecognitionServer server = m_settings.recognitionServer();
    server.enabled = true;
    QPointer<RecognitionTabModel> self(this);
    m_services.probe(server, m_apiKey, [self](const RecognitionServerClient::Outcome& outcome) {
        if (!self)
            return;
        self->m_testing = false;
        self->m_testResult = outcome.text
            ? QStringLiteral("Verbindung in Ordnung: Antwort nach %1 ms.").arg(outcome.roundTrip.count())
            : QStringLiteral("Verbindung fehlgeschlagen: %1").arg(outcome.problem);
        emit self->changed();
    });
}

void RecognitionTabModel::store(RecognitionServer server)
{
    if (server == m_settings.recognitionServer()) {
        emit changed();
        return;
    }
    m_settings.setRecognitionServer(server);
}
