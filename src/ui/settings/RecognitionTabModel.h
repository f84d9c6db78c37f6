#pragma once

#include "core/RecognitionServer.h"
#include "recognition/RecognitionServerClient.h"

#include <QObject>
#include <QString>

#include <functional>

class AppSettings;

// "Erkennung": on this computer (the default) or on a server the user runs,
// its address and protocol, the API key (kept in the desktop's secret
// store, never in the settings), the model name for OpenAI-style servers, a
// certificate file for a self-signed server, and "Verbindung testen".
// Audio goes to the server only while the switch is on, and the switch goes
// on only with an address audio may go to.
class RecognitionTabModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecognitionTabModel)

public:
    using KeyReadHandler = std::function<void(const QString& key, const QString& problem)>;
    using KeyWriteHandler = std::function<void(const QString& problem)>;
    using ProbeHandler = std::function<void(const RecognitionServerClient::Outcome& outcome)>;
    struct Services {
        // The stored API key; the handler runs later on the main thread.
        std::function<void(KeyReadHandler)> readKey;
        // Stores the key (empty: removes it); the handler runs later.
        std::function<void(const QString& key, KeyWriteHandler)> writeKey;
        // The key for the dictations from now on.
        std::function<void(const QString& key)> useKey;
        // A short silent clip to the server, off the main thread; the
        // handler runs later on the main thread.
        std::function<void(const RecognitionServer& server, const QString& key, ProbeHandler)> probe;
    };

    RecognitionTabModel(AppSettings& settings, Services services, QObject* parent = nullptr);

    bool onServer() const;
    QString address() const;
    RecognitionServerProtocol protocol() const;
    QString modelName() const;
    QString certificateFile() const;
    QString apiKey() const { return m_apiKey; }
    // The model name matters to OpenAI-style servers only.
    bool showsModelName() const { return protocol() == RecognitionServerProtocol::openAI; }
    // Why the address cannot be used, or empty.
    QString addressProblem() const;
    // Plain http to the own network: usable, with a warning.
    QString addressWarning() const;
    QString keyProblem() const { return m_keyProblem; }
    bool isTesting() const { return m_testing; }
    bool canTest() const;
    // The last test's round trip or its reason.
    QString testResult() const { return m_testResult; }
    // What goes to the server, for the caption.
    static QString privacyCaption();

    // The tab is shown: the stored key is read the first time.
    void refresh();
    // On: refused (with the address's problem shown) while the address
    // cannot be used.
    void setOnServer(bool onServer);
    // An address audio may not go to switches recognition back to this computer.
    void setAddress(const QString& address);
    void setProtocol(RecognitionServerProtocol protocol);
    void setModelName(const QString& name);
    void setCertificateFile(const QString& path);
    void setApiKey(const QString& key);
    void testConnection();

signals:
    void changed();

private:
    void store(RecognitionServer server);

    AppSettings& m_settings;
    Services m_services;
    QString m_apiKey;
    QString m_keyProblem;
    QString m_testResult;
    bool m_keyRead = false;
    bool m_testing = false;
    bool m_showAddressProblem = false;
};
