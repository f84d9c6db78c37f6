#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RecognitionTabModel;

// "Erkennung": "auf diesem Computer" or "auf einem Server", the server's
// address, protocol, API key, model name and certificate file, "Verbindung
// testen" with its result, and what is sent.
class RecognitionTab final : public QWidget {
    Q_OBJECT

public:
    explicit RecognitionTab(RecognitionTabModel& model, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();
    void chooseCertificate();

    RecognitionTabModel& m_model;
    QRadioButton* m_local;
    QRadioButton* m_server;
    QLineEdit* m_address;
    QWidget* m_addressError;
    QLabel* m_addressWarning;
    QComboBox* m_protocol;
    QLineEdit* m_apiKey;
    QWidget* m_keyError;
    QLabel* m_modelLabel;
    QLineEdit* m_modelName;
    QLineEdit* m_certificate;
    QPushButton* m_test;
    QLabel* m_testResult;
};
