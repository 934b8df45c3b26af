#pragma once
// The program's side of the shell integration: binds the Kestrane library at
// run time from the program's folder and makes, removes and renames the
// file-manager context-menu entry for every file and the Send To shortcut.
// Everything runs on the interface thread.

#include "app/shell/kestrane_api.h"
#include "foundation/errors/error_records.h"

#include <QString>

#include <string>

class CShellIntegration {
public:
    // The program this process runs.
    CShellIntegration();
    // Another program file, whose folder holds the library that init() binds
    // and whose path the entry and the shortcut start; empty when unknown.
    explicit CShellIntegration(std::string programPath);
    ~CShellIntegration();
    CShellIntegration(const CShellIntegration&) = delete;
    CShellIntegration& operator=(const CShellIntegration&) = delete;

    // Takes the caption of the current language and binds the library from
    // the program's folder; a failed bind leaves the client unbound.
    void init();
    // {5, 5} for an empty folder; {1, 126/127/193...} when the library or one
    // of its entry points cannot be had. Binds at most once.
    SErrorCode loadLibrary(const std::string& folder);
    void unloadLibrary();
    bool isBound() const { return api.module != nullptr; }

    // The translated caption with the product name; a "\" in it is replaced
    // and it is cut to the longest name a key may have.
    std::u16string contextMenuCaption() const;
    std::u16string untranslatedCaption() const;
    // $XDG_DATA_HOME/Thunar/sendto/Brevinor.desktop; empty when the folder is
    // unknown or the path is too long for the system.
    std::u16string sendToShortcutPath() const;

    SErrorCode createSendToShortcut();
    SErrorCode deleteSendToShortcut();
    SErrorCode createContextMenuEntry();
    // Always {0, 0}: the removals' own failures are logged.
    SErrorCode removeContextMenuEntries();
    // Moves the entry to the caption of the new interface language.
    void onLanguageChanged();

    // Longest key name the registry accepts, in UTF-16 units.
    static constexpr int maxCaptionLength = 255;

private:
    // The program path as the command and the shortcut need it; empty when it
    // cannot be put into the command.
    std::u16string usableProgramPath() const;
    void removeEntriesNamed(const std::u16string& caption);
    static QString translatedCaptionTemplate();

    std::u16string currentCaption;
    QString captionTemplate;
    KestraneApi api;
    const std::string programPath;
};
