<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>LogTypes</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Firmware-Aktualisierung</translation>
    </message>
    <message>
        <source>Firmware Update HTTP Session</source>
        <translation>HTTP-Sitzung der Firmware-Aktualisierung</translation>
    </message>
    <message>
        <source>USB Serial Device Connected</source>
        <translation>Serielles USB-Gerät angeschlossen</translation>
    </message>
    <message>
        <source>USB Serial Device Removed</source>
        <translation>Serielles USB-Gerät entfernt</translation>
    </message>
    <message>
        <source>USB Device Manager</source>
        <translation>USB-Geräteverwaltung</translation>
    </message>
    <message>
        <source>Serial Communications</source>
        <translation>Serielle Kommunikation</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Ready to update your microphone. <byte value="xd"/>
<byte value="xd"/>
Click Start Update to begin.</source>
        <translation>Bereit zum Aktualisieren. <byte value="xd"/>
<byte value="xd"/>
Klicken Sie auf „Starten“.</translation>
    </message>
    <message>
        <source>Disconnect the microphone from the computer, then reconnect the microphone to continue the update.</source>
        <translation>Trennen Sie das Mikrofon vom Computer und schließen Sie es wieder an, um das Update fortzusetzen.</translation>
    </message>
    <message>
        <source>Update in progress, please wait...<byte value="xd"/><byte value="xd"/>Do not disconnect the microphone.</source>
        <translation>Update wird ausgeführt, bitte warten...<byte value="xd"/><byte value="xd"/>Trennen Sie das Mikrofon nicht vom Computer.</translation>
    </message>
    <message>
        <source>The update could not be completed because the update file could not by accessed.</source>
        <translation>Das Update konnte nicht abgeschlossen werden, da auf die Update-Datei nicht zugegriffen werden konnte.</translation>
    </message>
    <message>
        <source>An error occurred and the update could not be completed.</source>
        <translation>Es ist ein Fehler aufgetreten. Das Update konnte nicht abgeschlossen werden.</translation>
    </message>
    <message>
        <source>The update could not be completed because contact with the microphone has been lost. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation>Das Update konnte nicht abgeschlossen werden, da die Verbindung zum Mikrofon unterbrochen wurde. Schließen Sie das Mikrofon mit dem USB-Kabel an den Computer an und starten Sie das Update erneut.</translation>
    </message>
    <message>
        <source>The microphone already has firmware %1, the version of the update file.</source>
        <translation>Das Mikrofon hat bereits die Firmware %1, die Version der Update-Datei.</translation>
    </message>
    <message>
        <source>The microphone has firmware %1, newer than %2 of the update file.</source>
        <translation>Das Mikrofon hat die Firmware %1, neuer als %2 der Update-Datei.</translation>
    </message>
    <message>
        <source>Install it anyway?</source>
        <translation>Trotzdem installieren?</translation>
    </message>
    <message>
        <source>The update could not be completed because the update command could not be sent to the device.</source>
        <translation>Das Update konnte nicht abgeschlossen werden, da der Update-Befehl nicht an das Gerät gesendet werden konnte.</translation>
    </message>
    <message>
        <source>An error occurred and the microphone could not be updated.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation>Es ist ein Fehler aufgetreten. Das Mikrofon konnte nicht aktualisiert werden.<byte value="xd"/><byte value="xd"/>Schließen Sie diese Meldung, trennen Sie das Mikrofon, schließen Sie es wieder an und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The update could not be completed. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation>Das Update konnte nicht abgeschlossen werden. Schließen Sie das Mikrofon mit dem USB-Kabel an den Computer an und starten Sie das Update erneut.</translation>
    </message>
    <message>
        <source>The microphone update failed.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation>Das Update des Mikrofons ist fehlgeschlagen.<byte value="xd"/><byte value="xd"/>Schließen Sie diese Meldung, trennen Sie das Mikrofon, schließen Sie es wieder an und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The microphone has been successfully updated.</source>
        <translation>Das Mikrofon wurde erfolgreich aktualisiert.</translation>
    </message>
    <message>
        <source>The update did not take: the microphone came back with firmware %1, not %2 of the update file.</source>
        <translation>Die Aktualisierung wurde nicht übernommen: Das Mikrofon meldet sich mit Firmware %1, nicht mit %2 aus der Aktualisierungsdatei.</translation>
    </message>
    <message>
        <source>The update did not take: the microphone still needs an update.</source>
        <translation>Die Aktualisierung wurde nicht übernommen: Das Mikrofon muss weiterhin aktualisiert werden.</translation>
    </message>
    <message>
        <source>The microphone did not answer after the update, so the update could not be confirmed.</source>
        <translation>Das Mikrofon hat sich nach der Aktualisierung nicht gemeldet, daher konnte die Aktualisierung nicht bestätigt werden.</translation>
    </message>
    <message>
        <source>The file you selected is not a valid Harlune microphone firmware file.</source>
        <translation>Die ausgewählte Datei ist keine gültige Firmware-Datei für Harlune-Mikrofone.</translation>
    </message>
    <message>
        <source>This is a sample firmware file for demonstrations. It cannot be flashed into a real microphone.</source>
        <translation>Dies ist eine Firmware-Beispieldatei für Vorführungen. Sie kann nicht auf ein echtes Mikrofon aufgespielt werden.</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>Initialisierung...</translation>
    </message>
    <message>
        <source>Waiting for microphone...</source>
        <translation>Warten auf Mikrofon...</translation>
    </message>
    <message>
        <source>Waiting for request...</source>
        <translation>Warten auf Anforderung...</translation>
    </message>
    <message>
        <source>Transferring...</source>
        <translation>Übertragung...</translation>
    </message>
    <message>
        <source>The update could not be completed.  Please contact customer care for assistance.</source>
        <translation>Das Update konnte nicht abgeschlossen werden. Bitte wenden Sie sich an den Kundendienst.</translation>
    </message>
    <message>
        <source>The connected microphone needs to be updated to operate correctly. Click OK to start the update.</source>
        <translation>Das angeschlossene Mikrofon muss aktualisiert werden, damit es richtig funktioniert. Klicken Sie auf „OK“, um das Update zu starten.</translation>
    </message>
    <message>
        <source>The base update file is missing. Please reinstall this application to restore the missing file.</source>
        <translation>Die Basis-Update-Datei fehlt. Installieren Sie das Programm erneut, um die fehlende Datei wiederherzustellen.</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Suche nach Update...</translation>
    </message>
    <message>
        <source>An update for the microphone is available.</source>
        <translation>Für das Mikrofon ist ein Update verfügbar.</translation>
    </message>
    <message>
        <source>No update is available.</source>
        <translation>Kein Update verfügbar.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
</context>
<context>
    <name>ResourceStrings</name>
    <message>
        <source>Harlune Microphone Configuration</source>
        <translation>Harlune-Mikrofonkonfiguration</translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Harlune-Mikrofoneinstellungen</translation>
    </message>
    <message>
        <source>Multiple microphones are connected to your computer and/or Ostra Tower that is connected to your computer.</source>
        <translation>An Ihren Computer und/oder an einen mit dem Computer verbundenen Ostra Tower sind mehrere Mikrofone angeschlossen.</translation>
    </message>
    <message>
        <source>There was an error communicating with the Harlune microphone.</source>
        <translation>Bei der Kommunikation mit dem Harlune-Mikrofon ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>No access to the port %1: install the program&apos;s package, whose device rule gives you the microphone&apos;s port, then unplug the microphone and plug it in again.</source>
        <translation>Kein Zugriff auf den Port %1: Installieren Sie das Paket des Programms, dessen Geräteregel Ihnen Zugriff auf den Port des Mikrofons gibt, und stecken Sie das Mikrofon dann aus und wieder ein.</translation>
    </message>
    <message>
        <source>The port %1 is in use by %2: close that program, then unplug the microphone and plug it in again.</source>
        <translation>Der Port %1 wird von %2 verwendet: Schließen Sie dieses Programm und stecken Sie das Mikrofon dann aus und wieder ein.</translation>
    </message>
    <message>
        <source>The port %1 is in use by another program: close it, then unplug the microphone and plug it in again.</source>
        <translation>Der Port %1 wird von einem anderen Programm verwendet: Schließen Sie es und stecken Sie das Mikrofon dann aus und wieder ein.</translation>
    </message>
    <message>
        <source>The port %1 is in use (updating) by %2: wait until the update has finished; the microphone then comes back by itself.</source>
        <translation>Der Port %1 wird von %2 verwendet (Aktualisierung läuft): Warten Sie, bis die Aktualisierung abgeschlossen ist; das Mikrofon erscheint danach von selbst wieder.</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Suche nach Update...</translation>
    </message>
    <message>
        <source>% charge</source>
        <translation>% geladen</translation>
    </message>
    <message>
        <source>Disconnect the microphone and reconnect to try again. If the problem persists please contact Harlune Customer Care.</source>
        <translation>Trennen Sie das Mikrofon und schließen Sie es wieder an, um es erneut zu versuchen. Wenn das Problem weiterhin besteht, wenden Sie sich an den Harlune-Kundendienst.</translation>
    </message>
    <message>
        <source>The new name could not be saved to the microphone.</source>
        <translation>Der neue Name konnte nicht auf dem Mikrofon gespeichert werden.</translation>
    </message>
    <message>
        <source>The TalkRange setting could not be saved to the microphone.</source>
        <translation>Die TalkRange-Einstellung konnte nicht auf dem Mikrofon gespeichert werden.</translation>
    </message>
    <message>
        <source>The channel settings could not be saved to the microphone.</source>
        <translation>Die Kanaleinstellungen konnten nicht auf dem Mikrofon gespeichert werden.</translation>
    </message>
    <message>
        <source>The microphone settings could not be restored to their defaults.</source>
        <translation>Die Mikrofoneinstellungen konnten nicht auf die Standardwerte zurückgesetzt werden.</translation>
    </message>
    <message>
        <source>Communications with the microphone could not be established.</source>
        <translation>Die Verbindung zum Mikrofon konnte nicht hergestellt werden.</translation>
    </message>
    <message>
        <source>This will restore the following settings to their factory defaults:<byte value="xd"/><byte value="xd"/>    Microphone Name<byte value="xd"/>    Channel Assignments<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>Are you sure you want to proceed?</source>
        <translation>Folgende Einstellungen werden auf die Werkseinstellungen zurückgesetzt:<byte value="xd"/><byte value="xd"/>    Mikrofonname<byte value="xd"/>    Kanalzuweisungen<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>Möchten Sie wirklich fortfahren?</translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation>Noch 12 Zeichen</translation>
    </message>
    <message>
        <source>%1 Character Remaining</source>
        <translation>Noch %1 Zeichen</translation>
    </message>
    <message>
        <source>%1 Characters Remaining</source>
        <translation>Noch %1 Zeichen</translation>
    </message>
    <message>
        <source>Channel A</source>
        <translation>Kanal A</translation>
    </message>
    <message>
        <source>Channel B</source>
        <translation>Kanal B</translation>
    </message>
    <message>
        <source>Channel C</source>
        <translation>Kanal C</translation>
    </message>
    <message>
        <source>Channel D</source>
        <translation>Kanal D</translation>
    </message>
    <message>
        <source>Channel E</source>
        <translation>Kanal E</translation>
    </message>
    <message>
        <source>Legacy Channel A</source>
        <translation>Legacy-Kanal A</translation>
    </message>
    <message>
        <source>Legacy Channel B</source>
        <translation>Legacy-Kanal B</translation>
    </message>
    <message>
        <source>You cannot assign the same channel to both switch positions on your microphone.  Please assign a unique channel to each microphone channel switch position.</source>
        <translation>Sie können nicht beiden Schalterstellungen des Mikrofons denselben Kanal zuweisen. Weisen Sie jeder Schalterstellung einen eigenen Kanal zu.</translation>
    </message>
    <message>
        <source>A channel you have selected (Legacy A or Legacy B) will not function with the Harlune Ostra System. These channels are for use with other Harlune Systems.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation>Ein ausgewählter Kanal (Legacy A oder Legacy B) funktioniert nicht mit dem Harlune-Ostra-System. Diese Kanäle sind für andere Harlune-Systeme vorgesehen.<byte value="xd"/><byte value="xd"/>Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>A channel you have selected (C, D or E) will not function without the optional Ostra Channel Expansion Module installed.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation>Ein ausgewählter Kanal (C, D oder E) funktioniert nur, wenn das optionale Ostra-Kanalerweiterungsmodul installiert ist.<byte value="xd"/><byte value="xd"/>Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Copyright © Harlune. All rights reserved.
This program is protected by copyright law and international treaties.</source>
        <translation>Copyright © Harlune. Alle Rechte vorbehalten.
Dieses Programm ist durch Urheberrechtsgesetze und internationale Verträge geschützt.</translation>
    </message>
    <message>
        <source>Online Help</source>
        <translation>Online-Hilfe</translation>
    </message>
    <message>
        <source>Demonstration build: sample firmware</source>
        <translation>Demoversion: Beispiel-Firmware</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Harlune Microphone Configuration - Error</source>
        <translation>Harlune-Mikrofonkonfiguration - Fehler</translation>
    </message>
    <message>
        <source>An unexpected error occurred and the program cannot go on safely. A report was added to &quot;%1&quot;. Nothing has been sent anywhere.</source>
        <translation>Ein unerwarteter Fehler ist aufgetreten, das Programm kann nicht sicher weiterarbeiten. Ein Bericht wurde in „%1“ gespeichert. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Details anzeigen</translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation>Details ausblenden</translation>
    </message>
    <message>
        <source>Save Report...</source>
        <translation>Bericht speichern...</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Neu starten</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Save Error Report</source>
        <translation>Fehlerbericht speichern</translation>
    </message>
    <message>
        <source>The report could not be saved to &quot;%1&quot;.</source>
        <translation>Der Bericht konnte nicht unter „%1“ gespeichert werden.</translation>
    </message>
</context>
<context>
    <name>TAboutForm</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Harlune-Mikrofoneinstellungen</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;diagnostics&quot;&gt;Diagnostics&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;diagnostics&quot;&gt;Diagnose&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Update &amp;History...</source>
        <translation>Update-&amp;Verlauf...</translation>
    </message>
</context>
<context>
    <name>TChangeNameForm</name>
    <message>
        <source>Change Microphone Name</source>
        <translation>Mikrofonnamen ändern</translation>
    </message>
    <message>
        <source>This name will appear on your Ostra Tower LCD for easy identification.</source>
        <translation>Dieser Name erscheint zur leichten Erkennung im Display des Ostra Tower.</translation>
    </message>
    <message>
        <source>Microphone Name</source>
        <translation>Mikrofonname</translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation>Noch 12 Zeichen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Microphone &amp;Name</source>
        <translation>Mikrofon&amp;name</translation>
    </message>
    <message>
        <source>Up to 12 letters, digits, blanks and the characters - _ . , &apos; ( ) #.</source>
        <translation>Bis zu 12 Buchstaben, Ziffern, Leerzeichen und die Zeichen - _ . , &apos; ( ) #.</translation>
    </message>
</context>
<context>
    <name>TChannelsForm</name>
    <message>
        <source>Channel Assignments</source>
        <translation>Kanalzuweisungen</translation>
    </message>
    <message>
        <source>Choose which channels are assigned to the microphone.

Channels C, D and E are only available on Ostra Towers with a channel expansion board installed.</source>
        <translation>Wählen Sie aus, welche Kanäle dem Mikrofon zugewiesen werden.

Die Kanäle C, D und E sind nur bei einem Ostra Tower mit installiertem Kanalerweiterungsmodul verfügbar.</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;info&quot;&gt;More information&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;info&quot;&gt;Weitere Informationen&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Switch Position 1</source>
        <translation>Schalterstellung 1</translation>
    </message>
    <message>
        <source>Switch Position 2</source>
        <translation>Schalterstellung 2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Switch Position &amp;1</source>
        <translation>Schalterstellung &amp;1</translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 1.</source>
        <translation>Der Kanal, den das Mikrofon in Schalterstellung 1 verwendet.</translation>
    </message>
    <message>
        <source>Switch Position &amp;2</source>
        <translation>Schalterstellung &amp;2</translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 2.</source>
        <translation>Der Kanal, den das Mikrofon in Schalterstellung 2 verwendet.</translation>
    </message>
</context>
<context>
    <name>TChannelsInfoForm</name>
    <message>
        <source>Channel Information</source>
        <translation>Kanalinformationen</translation>
    </message>
    <message>
        <source>If you have two microphones using the same channel, neither will operate properly when used simultaneously. We recommend only modifying the microphone channel assignments when you have the channel expansion module installed. Consult your user guide for setup configuration when using three or more microphones in one room.</source>
        <translation>Wenn zwei Mikrofone denselben Kanal verwenden, funktioniert bei gleichzeitigem Betrieb keines von beiden richtig. Wir empfehlen, die Kanalzuweisungen des Mikrofons nur zu ändern, wenn das Kanalerweiterungsmodul installiert ist. Hinweise zur Einrichtung von drei oder mehr Mikrofonen in einem Raum finden Sie im Benutzerhandbuch.</translation>
    </message>
    <message>
        <source>The channel selector switch is located in the battery compartment.</source>
        <translation>Der Kanalwahlschalter befindet sich im Akkufach.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>TCrashReportForm</name>
    <message>
        <source>Error details</source>
        <translation>Fehlerdetails</translation>
    </message>
</context>
<context>
    <name>TDiagnosticOptionsForm</name>
    <message>
        <source>Checks for firmware updates once a day and when a microphone is plugged in, and tells you when one is available. It never updates by itself.</source>
        <translation>Sucht einmal täglich und beim Anschließen eines Mikrofons nach Firmware-Aktualisierungen und meldet, wenn eine verfügbar ist. Es aktualisiert nie von selbst.</translation>
    </message>
    <message>
        <source>Check for firmware &amp;updates while this program is closed</source>
        <translation>Nach Firmware-&amp;Updates suchen, während dieses Programm geschlossen ist</translation>
    </message>
    <message>
        <source>Diagnostic Options</source>
        <translation>Diagnoseoptionen</translation>
    </message>
    <message>
        <source>Save the logs, options and a description of this computer in one .zip for support; serial numbers, your user name and home folder are taken out</source>
        <translation>Protokolle, Optionen und eine Beschreibung dieses Computers für den Support in einer .zip-Datei speichern; Seriennummern, Ihr Benutzername und Ihr Home-Ordner werden entfernt</translation>
    </message>
    <message>
        <source>Open log file in default editor for .log files</source>
        <translation>Protokolldatei im Standardeditor für .log-Dateien öffnen</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Save Support Bundle</source>
        <translation>Support-Paket speichern</translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation>ZIP-Archiv (*.zip)</translation>
    </message>
    <message>
        <source>The support bundle was saved to
%1</source>
        <translation>Das Support-Paket wurde gespeichert unter
%1</translation>
    </message>
    <message>
        <source>The support bundle could not be saved to
%1

%2</source>
        <translation>Das Support-Paket konnte nicht gespeichert werden unter
%1

%2</translation>
    </message>
    <message>
        <source>Log types</source>
        <translation>Protokollarten</translation>
    </message>
    <message>
        <source>The kinds of events written to the diagnostic file.</source>
        <translation>Die Arten von Ereignissen, die in die Diagnosedatei geschrieben werden.</translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation>Alle aus&amp;wählen</translation>
    </message>
    <message>
        <source>Save Support &amp;Bundle...</source>
        <translation>&amp;Supportpaket sichern...</translation>
    </message>
    <message>
        <source>&amp;Diagnostic File:</source>
        <translation>&amp;Diagnosedatei:</translation>
    </message>
    <message>
        <source>Diagnostic File</source>
        <translation>Diagnosedatei</translation>
    </message>
    <message>
        <source>View diagnostic file</source>
        <translation>Diagnosedatei anzeigen</translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdateForm</name>
    <message>
        <source>Microphone Update</source>
        <translation>Mikrofon-Update</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>%1: %2.<byte value="xd"/>    Fix: %3.</source>
        <translation>%1: %2.<byte value="xd"/>    Abhilfe: %3.</translation>
    </message>
    <message>
        <source>The microphone is not ready for an update:</source>
        <translation>Das Mikrofon ist nicht bereit für ein Update:</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>Update-Fortschritt</translation>
    </message>
    <message>
        <source>&amp;Start Update</source>
        <translation>&amp;Starten</translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdater</name>
    <message>
        <source>Select Microphone Update File</source>
        <translation>Update-Datei für das Mikrofon auswählen</translation>
    </message>
    <message>
        <source>Update File (*.uld)</source>
        <translation>Update-Datei (*.uld)</translation>
    </message>
</context>
<context>
    <name>TGDIpBatteryMeter</name>
    <message>
        <source>%1 %, charging</source>
        <translation>%1 %, lädt</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Harlune-Mikrofoneinstellungen</translation>
    </message>
    <message>
        <source>Connect a Harlune Microphone to your computer’s USB port to change settings.</source>
        <translation>Schließen Sie ein Harlune-Mikrofon an einen USB-Anschluss Ihres Computers an, um die Einstellungen zu ändern.</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Serial Number:</source>
        <translation>Seriennummer:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Battery:</source>
        <translation>Akku:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Program the operating channels for the microphone.</source>
        <translation>Betriebskanäle des Mikrofons festlegen.</translation>
    </message>
    <message>
        <source>Set the microphone power to balance range and battery life.</source>
        <translation>Sendeleistung zwischen Reichweite und Akkulaufzeit abwägen.</translation>
    </message>
    <message>
        <source>Restore the microphone settings to factory defaults.</source>
        <translation>Mikrofoneinstellungen auf die Werkseinstellungen zurücksetzen.</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Suche nach Update...</translation>
    </message>
    <message>
        <source>Update the microphone using a file received from Harlune.</source>
        <translation>Mikrofon mit einer von Harlune erhaltenen Datei aktualisieren.</translation>
    </message>
    <message>
        <source>Please disconnect all Harlune microphones from the computer and 
reconnect the microphone that you want to configure.</source>
        <translation>Trennen Sie alle Harlune-Mikrofone vom Computer und 
schließen Sie nur das Mikrofon wieder an, das Sie konfigurieren möchten.</translation>
    </message>
    <message>
        <source>Microphone update is in progress.</source>
        <translation>Das Mikrofon-Update wird ausgeführt.</translation>
    </message>
    <message>
        <source>Please do not disconnect the microphone from the computer unless prompted to do so.</source>
        <translation>Trennen Sie das Mikrofon nicht vom Computer, solange Sie nicht dazu aufgefordert werden.</translation>
    </message>
    <message>
        <source>About and Help</source>
        <translation>Info und Hilfe</translation>
    </message>
    <message>
        <source>Shows the program version, the online help and the diagnostic options.</source>
        <translation>Zeigt die Programmversion, die Online-Hilfe und die Diagnoseoptionen an.</translation>
    </message>
    <message>
        <source>About and Help (F1)</source>
        <translation>Info und Hilfe (F1)</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Reading the microphone</source>
        <translation>Mikrofon wird ausgelesen</translation>
    </message>
    <message>
        <source>Change name</source>
        <translation>Namen ändern</translation>
    </message>
    <message>
        <source>Give the microphone a new name.</source>
        <translation>Dem Mikrofon einen neuen Namen geben.</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>Ä&amp;ndern</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Akku</translation>
    </message>
    <message>
        <source>C&amp;hannel Assignments</source>
        <translation>&amp;Kanalzuweisungen</translation>
    </message>
    <message>
        <source>&amp;TalkRange</source>
        <translation>&amp;TalkRange</translation>
    </message>
    <message>
        <source>&amp;Restore Defaults...</source>
        <translation>&amp;Zurücksetzen...</translation>
    </message>
    <message>
        <source>Install the newest firmware from Harlune in the microphone.</source>
        <translation>Neueste Firmware von Harlune auf dem Mikrofon installieren.</translation>
    </message>
    <message>
        <source>Update &amp;Now</source>
        <translation>Jetzt &amp;aktualisieren</translation>
    </message>
    <message>
        <source>Update From &amp;File</source>
        <translation>Aus &amp;Datei aktualisieren</translation>
    </message>
    <message>
        <source>Microphone Settings</source>
        <translation>Mikrofoneinstellungen</translation>
    </message>
</context>
<context>
    <name>TTalkRangeForm</name>
    <message>
        <source>TalkRange - Microphone Power Adjustment</source>
        <translation>TalkRange - Sendeleistung des Mikrofons</translation>
    </message>
    <message>
        <source>Talk longer</source>
        <translation>Mehr Laufzeit</translation>
    </message>
    <message>
        <source>Talk from farther away</source>
        <translation>Mehr Reichweite</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>TalkRange level</source>
        <translation>TalkRange-Stufe</translation>
    </message>
    <message>
        <source>Lower levels let the microphone talk longer, higher levels let it be heard from farther away.</source>
        <translation>Niedrigere Stufen verlängern die Laufzeit des Mikrofons, höhere Stufen vergrößern die Reichweite.</translation>
    </message>
</context>
<context>
    <name>TUpdateHistoryForm</name>
    <message>
        <source>Export CSV...</source>
        <translation>CSV exportieren...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Update History</source>
        <translation>Update-Verlauf</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Gestartet</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produkt</translation>
    </message>
    <message>
        <source>Version Before</source>
        <translation>Version vorher</translation>
    </message>
    <message>
        <source>Version After</source>
        <translation>Version nachher</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Bytes Sent</source>
        <translation>Gesendete Bytes</translation>
    </message>
    <message>
        <source>Duration (s)</source>
        <translation>Dauer (s)</translation>
    </message>
    <message>
        <source>Session State</source>
        <translation>Sitzungsstatus</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Settings Restored</source>
        <translation>Einstellungen wiederhergestellt</translation>
    </message>
    <message>
        <source>File SHA-256</source>
        <translation>Datei-SHA-256</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>&amp;Filter by serial number:</source>
        <translation>Nach Seriennummer &amp;filtern:</translation>
    </message>
    <message>
        <source>Export Update History</source>
        <translation>Update-Verlauf exportieren</translation>
    </message>
    <message>
        <source>CSV File (*.csv)</source>
        <translation>CSV-Datei (*.csv)</translation>
    </message>
    <message>
        <source>The update history could not be saved to &quot;%1&quot;: %2</source>
        <translation>Der Update-Verlauf konnte nicht unter „%1“ gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Update attempts</source>
        <translation>Update-Versuche</translation>
    </message>
    <message>
        <source>Succeeded</source>
        <translation>Erfolgreich</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>Teacher microphone</source>
        <translation>Lehrermikrofon</translation>
    </message>
    <message>
        <source>Student microphone</source>
        <translation>Schülermikrofon</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Transferring</source>
        <translation>Überträgt</translation>
    </message>
    <message>
        <source>Error %1</source>
        <translation>Fehler %1</translation>
    </message>
    <message>
        <source>No update has been recorded yet.</source>
        <translation>Es wurde noch keine Aktualisierung aufgezeichnet.</translation>
    </message>
    <message>
        <source>The update history cannot be read: %1</source>
        <translation>Der Aktualisierungsverlauf kann nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>UpdateReadiness</name>
    <message>
        <source>Access to the device</source>
        <translation>Zugriff auf das Gerät</translation>
    </message>
    <message>
        <source>%1 can be read and written</source>
        <translation>%1 kann gelesen und beschrieben werden</translation>
    </message>
    <message>
        <source>%1 cannot be read and written by this user</source>
        <translation>%1 kann von diesem Benutzer nicht gelesen und beschrieben werden</translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules), log in at the computer itself, then unplug and plug in the microphone</source>
        <translation>die Geräteregel des Pakets (70-padmist.rules) installieren, sich direkt am Computer anmelden, dann das Mikrofon aus- und wieder einstecken</translation>
    </message>
    <message>
        <source>Port free</source>
        <translation>Port frei</translation>
    </message>
    <message>
        <source>a program</source>
        <translation>ein Programm</translation>
    </message>
    <message>
        <source>no other program has the port open</source>
        <translation>kein anderes Programm hat den Port geöffnet</translation>
    </message>
    <message>
        <source>in use by %1</source>
        <translation>belegt durch %1</translation>
    </message>
    <message>
        <source>close that program (or end that process), then try again</source>
        <translation>dieses Programm schließen (oder den Prozess beenden) und es erneut versuchen</translation>
    </message>
    <message>
        <source>ModemManager</source>
        <translation>ModemManager</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>läuft nicht</translation>
    </message>
    <message>
        <source>running, ignores this microphone</source>
        <translation>läuft, ignoriert dieses Mikrofon</translation>
    </message>
    <message>
        <source>running; a simulated microphone is not probed</source>
        <translation>läuft; ein simuliertes Mikrofon wird nicht abgefragt</translation>
    </message>
    <message>
        <source>running, and it may probe the microphone during the update</source>
        <translation>läuft und fragt das Mikrofon während des Updates möglicherweise ab</translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules, which tells ModemManager to ignore the microphone) and replug the microphone, or stop ModemManager: sudo systemctl stop ModemManager</source>
        <translation>die Geräteregel des Pakets installieren (70-padmist.rules, sie weist ModemManager an, das Mikrofon zu ignorieren) und das Mikrofon aus- und wieder einstecken oder ModemManager beenden: sudo systemctl stop ModemManager</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Akku</translation>
    </message>
    <message>
        <source>a microphone that needs an update cannot tell</source>
        <translation>ein Mikrofon, das ein Update benötigt, kann den Ladestand nicht melden</translation>
    </message>
    <message>
        <source>not reported</source>
        <translation>nicht gemeldet</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>%1 %, less than %2 %</source>
        <translation>%1 %, weniger als %2 %</translation>
    </message>
    <message>
        <source>leave the microphone connected to charge until it shows at least %1 %</source>
        <translation>das Mikrofon zum Laden angeschlossen lassen, bis es mindestens %1 % anzeigt</translation>
    </message>
    <message>
        <source>Free space</source>
        <translation>Freier Speicherplatz</translation>
    </message>
    <message>
        <source>the data folder&apos;s disk cannot be asked</source>
        <translation>der Datenträger des Datenordners kann nicht abgefragt werden</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 free</source>
        <translation>%1 frei</translation>
    </message>
    <message>
        <source>%1 free in %2, %3 needed</source>
        <translation>%1 frei in %2, %3 benötigt</translation>
    </message>
    <message>
        <source>free at least %1 on that disk</source>
        <translation>mindestens %1 auf diesem Datenträger freigeben</translation>
    </message>
    <message>
        <source>Firmware file</source>
        <translation>Firmware-Datei</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 existiert nicht</translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld)</source>
        <translation>eine Harlune-Firmware-Datei (*.uld) auswählen</translation>
    </message>
    <message>
        <source>%1 is not a valid Harlune microphone firmware file</source>
        <translation>%1 ist keine gültige Firmware-Datei für Harlune-Mikrofone</translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld) as the update service or Harlune gave it</source>
        <translation>eine unveränderte Harlune-Firmware-Datei (*.uld) auswählen, wie sie vom Update-Dienst oder von Harlune bereitgestellt wurde</translation>
    </message>
    <message>
        <source>%1 is a sample file for demonstrations</source>
        <translation>%1 ist eine Beispieldatei für Vorführungen</translation>
    </message>
    <message>
        <source>install the package built with Harlune&apos;s firmware files, or choose a real firmware file</source>
        <translation>das mit den Firmware-Dateien von Harlune erstellte Paket installieren oder eine echte Firmware-Datei auswählen</translation>
    </message>
</context>
<context>
    <name>Notifications</name>
    <message>
        <source>the microphone</source>
        <translation>das Mikrofon</translation>
    </message>
    <message>
        <source>A firmware update is available for %1</source>
        <translation>Für %1 ist eine Firmware-Aktualisierung verfügbar</translation>
    </message>
    <message>
        <source>Version %1 is ready to install; the microphone has %2.</source>
        <translation>Version %1 ist bereit zur Installation; das Mikrofon hat %2.</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>Open Harlune Microphone Configuration to update it.</source>
        <translation>Öffnen Sie die Harlune-Mikrofonkonfiguration, um es zu aktualisieren.</translation>
    </message>
    <message>
        <source>Update finished</source>
        <translation>Aktualisierung abgeschlossen</translation>
    </message>
    <message>
        <source>The firmware of %1 was updated.</source>
        <translation>Die Firmware von %1 wurde aktualisiert.</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Aktualisierung fehlgeschlagen</translation>
    </message>
    <message>
        <source>The firmware of %1 was not updated.</source>
        <translation>Die Firmware von %1 wurde nicht aktualisiert.</translation>
    </message>
    <message>
        <source>systemctl was not found: this computer does not run systemd for its users.</source>
        <translation>systemctl wurde nicht gefunden: Dieser Computer führt systemd nicht für seine Benutzer aus.</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>systemctl gave no answer within %1 seconds.</source>
        <translation>systemctl hat innerhalb von %1 Sekunden nicht geantwortet.</translation>
    </message>
    <message>
        <source>systemctl ended abnormally.</source>
        <translation>systemctl wurde unerwartet beendet.</translation>
    </message>
    <message>
        <source>The update check for a closed program is not installed: it comes with the package.</source>
        <translation>Die Suche nach Aktualisierungen bei geschlossenem Programm ist nicht installiert: Sie wird mit dem Paket geliefert.</translation>
    </message>
    <message>
        <source>systemctl --user is-enabled failed: %1</source>
        <translation>systemctl --user is-enabled ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>systemctl ended with status %1.</source>
        <translation>systemctl endete mit Status %1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; failed:
%2</source>
        <translation>„%1“ ist fehlgeschlagen:
%2</translation>
    </message>
</context>
</TS>
