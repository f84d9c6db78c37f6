#include "SettingsView.h"

#include "CalibrationTab.h"
#include "CorrectionsTab.h"
#include "GeneralTab.h"
#include "HotkeyTab.h"
#include "ModelTab.h"
#include "RecognitionTab.h"
#include "TextInjectionTab.h"
#include "VocabularyTab.h"

#include <QIcon>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The symbols of the tabs by their freedesktop names, with a style icon
// where the desktop's theme has none.
QIcon tabIcon(const QWidget* widget, const char* themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), widget->style()->standardIcon(fallback));
}

} // namespace

SettingsView::SettingsView(Models models, std::function<void()> recalibrate, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Einstellungen"));
    setObjectName(QStringLiteral("settings"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    // Every tab label stays readable: the window grows instead of scrolling the bar.
    m_tabs->tabBar()->setUsesScrollButtons(false);
    m_tabs->tabBar()->setElideMode(Qt::ElideNone);
    layout->addWidget(m_tabs);

    m_tabs->addTab(new GeneralTab(models.general), tabIcon(this, "preferences-system", QStyle::SP_ComputerIcon),
                   QStringLiteral("Allgemein"));
    m_tabs->addTab(new HotkeyTab(models.hotkey), tabIcon(this, "input-keyboard", QStyle::SP_DesktopIcon),
                   QStringLiteral("Hotkey"));
    m_tabs->addTab(new ModelTab(models.model), tabIcon(this, "computer", QStyle::SP_DriveHDIcon),
                   QStringLiteral("Modell"));
    m_tabs->addTab(new VocabularyTab(models.vocabulary),
                   tabIcon(this, "accessories-dictionary", QStyle::SP_FileDialogContentsView),
                   QStringLiteral("Vokabular"));
    m_tabs->addTab(new CorrectionsTab(models.corrections),
                   tabIcon(this, "document-edit", QStyle::SP_FileDialogListView), QStringLiteral("Korrekturen"));
    m_tabs->addTab(new CalibrationTab(models.calibration, std::move(recalibrate)),
                   tabIcon(this, "audio-input-microphone", QStyle::SP_MediaVolume), QStringLiteral("Kalibrierung"));
    m_tabs->addTab(new TextInjectionTab(models.textInjection),
                   tabIcon(this, "insert-text", QStyle::SP_FileIcon), QStringLiteral("Texteingabe"));
    if (models.recognition)
        m_tabs->addTab(new RecognitionTab(*models.recognition),
                       tabIcon(this, "network-server", QStyle::SP_DriveNetIcon), QStringLiteral("Erkennung"));

    setMinimumSize(560, 400);
    resize(sizeHint().expandedTo(QSize(560, 400)));
}

void SettingsView::showTab(SettingsTab tab)
{
    m_tabs->setCurrentIndex(static_cast<int>(tab));
}

SettingsTab SettingsView::currentTab() const
{
    return static_cast<SettingsTab>(m_tabs->currentIndex());
}
