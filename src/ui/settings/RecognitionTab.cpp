#include "RecognitionTab.h"

#include "FormText.h"
#include "RecognitionTabModel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

void setTextUnlessEditing(QLineEdit* edit, const QString& text)
{
    if (!edit->hasFocus() && edit->text() != text)
        edit->setText(text);
}

} // namespace

RecognitionTab::RecognitionTab(RecognitionTabModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    auto* layout = new QVBoxLayout(this);

    auto* where = new QGroupBox(QStringLiteral("Erkennung"), this);
    auto* whereLayout = new QVBoxLayout(where);
    m_local = new QRadioButton(QStringLiteral("auf diesem Computer"), where);
    m_server = new QRadioButton(QStringLiteral("auf einem Server"), where);
    auto* group = new QButtonGroup(where);
    group->addButton(m_local);
    group->addButton(m_server);
    whereLayout->addWidget(m_local);
    whereLayout->addWidget(m_server);
    whereLayout->addWidget(FormText::caption(RecognitionTabModel::privacyCaption(), where));
    layout->addWidget(where);

    auto* server = new QGroupBox(QStringLiteral("Server"), this);
    auto* form = new QFormLayout(server);
    m_address = new QLineEdit(server);
    m_address->setObjectName(QStringLiteral("serverAddress"));
    m_address->setPlaceholderText(QStringLiteral("https://server:8443"));
    m_addressError = FormText::errorLine(server);
    m_addressWarning = FormText::caption(QString(), server);
    auto* addressColumn = new QVBoxLayout;
    addressColumn->addWidget(m_address);
    addressColumn->addWidget(m_addressError);
    addressColumn->addWidget(m_addressWarning);
    form->addRow(QStringLiteral("Adresse:"), addressColumn);

    m_protocol = new QComboBox(server);
    m_protocol->addItem(QStringLiteral("whisper.cpp-Server"), int(RecognitionServerProtocol::whisperCpp));
    m_protocol->addItem(QStringLiteral("OpenAI-kompatibel"), int(RecognitionServerProtocol::openAI));
    form->addRow(QStringLiteral("Protokoll:"), m_protocol);

    m_apiKey = new QLineEdit(server);
    m_apiKey->setObjectName(QStringLiteral("serverApiKey"));
    m_apiKey->setEchoMode(QLineEdit::Password);
    m_apiKey->setPlaceholderText(QStringLiteral("optional"));
    m_keyError = FormText::errorLine(server);
    auto* keyColumn = new QVBoxLayout;
    keyColumn->addWidget(m_apiKey);
    keyColumn->addWidget(m_keyError);
    form->addRow(QStringLiteral("API-Schlüssel:"), keyColumn);

    m_modelLabel = new QLabel(QStringLiteral("Modell:"), server);
    m_modelName = new QLineEdit(server);
    m_modelName->setPlaceholderText(QStringLiteral("whisper-1"));
    form->addRow(m_modelLabel, m_modelName);

    m_certificate = new QLineEdit(server);
    m_certificate->setPlaceholderText(QStringLiteral("vom System geprüft"));
    auto* chooseCertificate = new QPushButton(QStringLiteral("Datei wählen…"), server);
    auto* certificateRow = new QHBoxLayout;
    certificateRow->addWidget(m_certificate, 1);
    certificateRow->addWidget(chooseCertificate);
    form->addRow(QStringLiteral("Zertifikat:"), certificateRow);

    m_test = new QPushButton(QStringLiteral("Verbindung testen"), server);
    m_testResult = FormText::caption(QString(), server);
    m_testResult->setWordWrap(true);
    auto* testRow = new QHBoxLayout;
    testRow->addWidget(m_test);
    testRow->addWidget(m_testResult, 1);
    form->addRow(testRow);
    layout->addWidget(server);
    layout->addStretch(1);

    // clicked, not toggled: only the user's choice changes the setting.
    connect(m_local, &QRadioButton::clicked, &m_model, [this] { m_model.setOnServer(false); });
    connect(m_server, &QRadioButton::clicked, &m_model, [this] { m_model.setOnServer(true); });
    connect(m_address, &QLineEdit::editingFinished, &m_model, [this] { m_model.setAddress(m_address->text()); });
    connect(m_protocol, &QComboBox::activated, &m_model, [this](int index) {
        m_model.setProtocol(RecognitionServerProtocol(m_protocol->itemData(index).toInt()));
    });
    connect(m_apiKey, &QLineEdit::editingFinished, &m_model, [this] { m_model.setApiKey(m_apiKey->text()); });
    connect(m_modelName, &QLineEdit::editingFinished, &m_model,
            [this] { m_model.setModelName(m_modelName->text()); });
    connect(m_certificate, &QLineEdit::editingFinished, &m_model,
            [this] { m_model.setCertificateFile(m_certificate->text()); });
    connect(chooseCertificate, &QPushButton::clicked, this, &RecognitionTab::chooseCertificate);
    connect(m_test, &QPushButton::clicked, &m_model, &RecognitionTabModel::testConnection);
    connect(&m_model, &RecognitionTabModel::changed, this, &RecognitionTab::sync);
    sync();
}

void RecognitionTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.refresh();
}

void RecognitionTab::chooseCertificate()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Zertifikat des Servers wählen"),
                                                      QString(), QStringLiteral("Zertifikate (*.pem *.crt *.cer)"));
    if (!path.isEmpty())
        m_model.setCertificateFile(path);
}

void RecognitionTab::sync()
{
    m_local->setChecked(!m_model.onServer());
    m_server->setChecked(m_model.onServer());
    setTextUnlessEditing(m_address, m_model.address());
    FormText::setError(m_addressError, m_model.addressProblem());
    m_addressWarning->setText(m_model.addressWarning());
    m_addressWarning->setVisible(!m_model.addressWarning().isEmpty());
    m_protocol->setCurrentIndex(m_protocol->findData(int(m_model.protocol())));
    setTextUnlessEditing(m_apiKey, m_model.apiKey());
    FormText::setError(m_keyError, m_model.keyProblem());
    m_modelLabel->setVisible(m_model.showsModelName());
    m_modelName->setVisible(m_model.showsModelName());
    setTextUnlessEditing(m_modelName, m_model.modelName());
    setTextUnlessEditing(m_certificate, m_model.certificateFile());
    m_test->setEnabled(m_model.canTest());
    m_testResult->setText(m_model.testResult());
}
