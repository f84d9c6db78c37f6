#include "NoModelMessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

bool NoModelMessageBox::runModal()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Talvinko"), QStringLiteral("Kein Sprachmodell geladen"));
    box.setInformativeText(
        QStringLiteral("Um zu diktieren, brauchst du ein Whisper-Modell auf deinem Computer.\n\n"
                       "Öffne die Einstellungen, wähle ein Modell im Tab „Modell\" und lade es einmalig herunter — "
                       "danach kannst du wie gewohnt loslegen."));
    QPushButton* openSettings = box.addButton(QStringLiteral("Einstellungen öffnen"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Abbrechen"), QMessageBox::RejectRole);
    box.setDefaultButton(openSettings);
    // We run without a window of our own: bring the box in front of the
    // application the user was working in.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.show();
    box.raise();
    box.activateWindow();
    box.exec();
    return box.clickedButton() == openSettings;
}
