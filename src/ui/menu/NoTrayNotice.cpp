#include "NoTrayNotice.h"

#include <QMessageBox>

NoTrayNotice::NoTrayNotice(QObject* parent)
    : QObject(parent)
{
}

NoTrayNotice::~NoTrayNotice() { delete m_box; }

void NoTrayNotice::show()
{
    if (m_box)
        return;
    m_box = new QMessageBox(QMessageBox::Information, QStringLiteral("Talvinko"),
                            QStringLiteral("Talvinko läuft, aber diese Arbeitsumgebung zeigt keine Systemleiste an."));
    m_box->setInformativeText(explanation(m_secondPressEnds));
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    m_box->setWindowModality(Qt::NonModal);
    // The window manager neither activates it when it appears nor gives it
    // the keyboard later; its button still takes a click.
    m_box->setAttribute(Qt::WA_ShowWithoutActivating);
    m_box->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    m_box->show();
}

void NoTrayNotice::setSecondPressEnds(bool secondPressEnds)
{
    m_secondPressEnds = secondPressEnds;
    if (m_box)
        m_box->setInformativeText(explanation(m_secondPressEnds));
}

QString NoTrayNotice::explanation(bool secondPressEnds)
{
    const QString dictation = secondPressEnds
        ? QStringLiteral("Drücke die Diktiertaste einmal, sprich und drücke sie noch einmal.")
        : QStringLiteral("Halte die Diktiertaste gedrückt und sprich.");
    return QStringLiteral("Diktieren funktioniert trotzdem: %1 Um das Menü von Talvinko zu öffnen, starte Talvinko "
                          "einfach noch einmal aus dem Anwendungsmenü; das laufende Talvinko zeigt es dann an.")
        .arg(dictation);
}
