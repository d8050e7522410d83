<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL">
<context>
    <name>LogTypes</name>
    <message>
        <source>General</source>
        <translation>Ogólne</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Aktualizacja oprogramowania</translation>
    </message>
    <message>
        <source>Firmware Update HTTP Session</source>
        <translation>Sesja HTTP aktualizacji oprogramowania</translation>
    </message>
    <message>
        <source>USB Serial Device Connected</source>
        <translation>Podłączono szeregowe urządzenie USB</translation>
    </message>
    <message>
        <source>USB Serial Device Removed</source>
        <translation>Odłączono szeregowe urządzenie USB</translation>
    </message>
    <message>
        <source>USB Device Manager</source>
        <translation>Menedżer urządzeń USB</translation>
    </message>
    <message>
        <source>Serial Communications</source>
        <translation>Komunikacja szeregowa</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Ready to update your microphone. <byte value="xd"/>
<byte value="xd"/>
Click Start Update to begin.</source>
        <translation>Mikrofon jest gotowy do aktualizacji. <byte value="xd"/>
<byte value="xd"/>
Aby rozpocząć, należy kliknąć przycisk Start.</translation>
    </message>
    <message>
        <source>Disconnect the microphone from the computer, then reconnect the microphone to continue the update.</source>
        <translation>Aby kontynuować aktualizację, należy odłączyć mikrofon od komputera, a następnie podłączyć go ponownie.</translation>
    </message>
    <message>
        <source>Update in progress, please wait...<byte value="xd"/><byte value="xd"/>Do not disconnect the microphone.</source>
        <translation>Trwa aktualizacja, proszę czekać...<byte value="xd"/><byte value="xd"/>Proszę nie odłączać mikrofonu.</translation>
    </message>
    <message>
        <source>The update could not be completed because the update file could not by accessed.</source>
        <translation>Nie można ukończyć aktualizacji, ponieważ nie udało się uzyskać dostępu do pliku aktualizacji.</translation>
    </message>
    <message>
        <source>An error occurred and the update could not be completed.</source>
        <translation>Wystąpił błąd i nie można ukończyć aktualizacji.</translation>
    </message>
    <message>
        <source>The update could not be completed because contact with the microphone has been lost. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation>Nie można ukończyć aktualizacji, ponieważ utracono połączenie z mikrofonem. Należy podłączyć mikrofon do komputera kablem USB i ponownie rozpocząć aktualizację.</translation>
    </message>
    <message>
        <source>The microphone already has firmware %1, the version of the update file.</source>
        <translation>Mikrofon ma już firmware %1, tę samą wersję co plik aktualizacji.</translation>
    </message>
    <message>
        <source>The microphone has firmware %1, newer than %2 of the update file.</source>
        <translation>Mikrofon ma firmware %1, nowszy niż wersja %2 pliku aktualizacji.</translation>
    </message>
    <message>
        <source>Install it anyway?</source>
        <translation>Zainstalować mimo to?</translation>
    </message>
    <message>
        <source>The update could not be completed because the update command could not be sent to the device.</source>
        <translation>Nie można ukończyć aktualizacji, ponieważ nie udało się wysłać polecenia aktualizacji do urządzenia.</translation>
    </message>
    <message>
        <source>An error occurred and the microphone could not be updated.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation>Wystąpił błąd i nie można zaktualizować mikrofonu.<byte value="xd"/><byte value="xd"/>Należy zamknąć ten komunikat, odłączyć i ponownie podłączyć mikrofon, a następnie spróbować jeszcze raz.</translation>
    </message>
    <message>
        <source>The update could not be completed. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation>Nie można ukończyć aktualizacji. Należy podłączyć mikrofon do komputera kablem USB i ponownie rozpocząć aktualizację.</translation>
    </message>
    <message>
        <source>The microphone update failed.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation>Aktualizacja mikrofonu nie powiodła się.<byte value="xd"/><byte value="xd"/>Należy zamknąć ten komunikat, odłączyć i ponownie podłączyć mikrofon, a następnie spróbować jeszcze raz.</translation>
    </message>
    <message>
        <source>The microphone has been successfully updated.</source>
        <translation>Mikrofon został pomyślnie zaktualizowany.</translation>
    </message>
    <message>
        <source>The update did not take: the microphone came back with firmware %1, not %2 of the update file.</source>
        <translation>Aktualizacja się nie przyjęła: mikrofon wrócił z oprogramowaniem %1, a nie %2 z pliku aktualizacji.</translation>
    </message>
    <message>
        <source>The update did not take: the microphone still needs an update.</source>
        <translation>Aktualizacja się nie przyjęła: mikrofon nadal wymaga aktualizacji.</translation>
    </message>
    <message>
        <source>The microphone did not answer after the update, so the update could not be confirmed.</source>
        <translation>Mikrofon nie odpowiedział po aktualizacji, więc nie można było jej potwierdzić.</translation>
    </message>
    <message>
        <source>The file you selected is not a valid Harlune microphone firmware file.</source>
        <translation>Wybrany plik nie jest prawidłowym plikiem firmware mikrofonu Harlune.</translation>
    </message>
    <message>
        <source>This is a sample firmware file for demonstrations. It cannot be flashed into a real microphone.</source>
        <translation>To jest przykładowy plik firmware do celów demonstracyjnych. Nie można go wgrać do prawdziwego mikrofonu.</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>Inicjowanie...</translation>
    </message>
    <message>
        <source>Waiting for microphone...</source>
        <translation>Oczekiwanie na mikrofon...</translation>
    </message>
    <message>
        <source>Waiting for request...</source>
        <translation>Oczekiwanie na żądanie...</translation>
    </message>
    <message>
        <source>Transferring...</source>
        <translation>Przesyłanie...</translation>
    </message>
    <message>
        <source>The update could not be completed.  Please contact customer care for assistance.</source>
        <translation>Nie można ukończyć aktualizacji. Należy skontaktować się z działem obsługi klienta.</translation>
    </message>
    <message>
        <source>The connected microphone needs to be updated to operate correctly. Click OK to start the update.</source>
        <translation>Podłączony mikrofon wymaga aktualizacji, aby działać prawidłowo. Kliknięcie OK rozpocznie aktualizację.</translation>
    </message>
    <message>
        <source>The base update file is missing. Please reinstall this application to restore the missing file.</source>
        <translation>Brak podstawowego pliku aktualizacji. Należy ponownie zainstalować tę aplikację, aby przywrócić brakujący plik.</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Wyszukiwanie aktualizacji...</translation>
    </message>
    <message>
        <source>An update for the microphone is available.</source>
        <translation>Dostępna jest aktualizacja mikrofonu.</translation>
    </message>
    <message>
        <source>No update is available.</source>
        <translation>Brak dostępnych aktualizacji.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Błąd</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informacja</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Potwierdzenie</translation>
    </message>
</context>
<context>
    <name>ResourceStrings</name>
    <message>
        <source>Harlune Microphone Configuration</source>
        <translation>Konfiguracja mikrofonu Harlune</translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Ustawienia mikrofonu Harlune</translation>
    </message>
    <message>
        <source>Multiple microphones are connected to your computer and/or Ostra Tower that is connected to your computer.</source>
        <translation>Do komputera lub do podłączonej do niego wieży Ostra jest podłączonych kilka mikrofonów.</translation>
    </message>
    <message>
        <source>There was an error communicating with the Harlune microphone.</source>
        <translation>Wystąpił błąd komunikacji z mikrofonem Harlune.</translation>
    </message>
    <message>
        <source>No access to the port %1: install the program&apos;s package, whose device rule gives you the microphone&apos;s port, then unplug the microphone and plug it in again.</source>
        <translation>Brak dostępu do portu %1: należy zainstalować pakiet programu, którego reguła urządzenia daje dostęp do portu mikrofonu, a następnie odłączyć mikrofon i podłączyć go ponownie.</translation>
    </message>
    <message>
        <source>The port %1 is in use by %2: close that program, then unplug the microphone and plug it in again.</source>
        <translation>Port %1 jest używany przez %2: należy zamknąć ten program, a następnie odłączyć mikrofon i podłączyć go ponownie.</translation>
    </message>
    <message>
        <source>The port %1 is in use by another program: close it, then unplug the microphone and plug it in again.</source>
        <translation>Port %1 jest używany przez inny program: należy go zamknąć, a następnie odłączyć mikrofon i podłączyć go ponownie.</translation>
    </message>
    <message>
        <source>The port %1 is in use (updating) by %2: wait until the update has finished; the microphone then comes back by itself.</source>
        <translation>Port %1 jest używany przez %2 (trwa aktualizacja): należy poczekać na zakończenie aktualizacji; mikrofon pojawi się potem ponownie sam.</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Wyszukiwanie aktualizacji...</translation>
    </message>
    <message>
        <source>% charge</source>
        <translation>% naładowania</translation>
    </message>
    <message>
        <source>Disconnect the microphone and reconnect to try again. If the problem persists please contact Harlune Customer Care.</source>
        <translation>Aby spróbować ponownie, należy odłączyć i ponownie podłączyć mikrofon. Jeśli problem będzie się powtarzał, należy skontaktować się z działem obsługi klienta Harlune.</translation>
    </message>
    <message>
        <source>The new name could not be saved to the microphone.</source>
        <translation>Nie można zapisać nowej nazwy w mikrofonie.</translation>
    </message>
    <message>
        <source>The TalkRange setting could not be saved to the microphone.</source>
        <translation>Nie można zapisać ustawienia TalkRange w mikrofonie.</translation>
    </message>
    <message>
        <source>The channel settings could not be saved to the microphone.</source>
        <translation>Nie można zapisać ustawień kanałów w mikrofonie.</translation>
    </message>
    <message>
        <source>The microphone settings could not be restored to their defaults.</source>
        <translation>Nie można przywrócić domyślnych ustawień mikrofonu.</translation>
    </message>
    <message>
        <source>Communications with the microphone could not be established.</source>
        <translation>Nie można nawiązać komunikacji z mikrofonem.</translation>
    </message>
    <message>
        <source>This will restore the following settings to their factory defaults:<byte value="xd"/><byte value="xd"/>    Microphone Name<byte value="xd"/>    Channel Assignments<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>Are you sure you want to proceed?</source>
        <translation>Następujące ustawienia zostaną przywrócone do wartości fabrycznych:<byte value="xd"/><byte value="xd"/>    Nazwa mikrofonu<byte value="xd"/>    Przypisanie kanałów<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>Czy na pewno kontynuować?</translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation>Pozostało znaków: 12</translation>
    </message>
    <message>
        <source>%1 Character Remaining</source>
        <translation>Pozostał %1 znak</translation>
    </message>
    <message>
        <source>%1 Characters Remaining</source>
        <translation>Pozostało znaków: %1</translation>
    </message>
    <message>
        <source>Channel A</source>
        <translation>Kanał A</translation>
    </message>
    <message>
        <source>Channel B</source>
        <translation>Kanał B</translation>
    </message>
    <message>
        <source>Channel C</source>
        <translation>Kanał C</translation>
    </message>
    <message>
        <source>Channel D</source>
        <translation>Kanał D</translation>
    </message>
    <message>
        <source>Channel E</source>
        <translation>Kanał E</translation>
    </message>
    <message>
        <source>Legacy Channel A</source>
        <translation>Starszy kanał A</translation>
    </message>
    <message>
        <source>Legacy Channel B</source>
        <translation>Starszy kanał B</translation>
    </message>
    <message>
        <source>You cannot assign the same channel to both switch positions on your microphone.  Please assign a unique channel to each microphone channel switch position.</source>
        <translation>Nie można przypisać tego samego kanału do obu pozycji przełącznika mikrofonu. Każdej pozycji przełącznika kanałów należy przypisać inny kanał.</translation>
    </message>
    <message>
        <source>A channel you have selected (Legacy A or Legacy B) will not function with the Harlune Ostra System. These channels are for use with other Harlune Systems.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation>Jeden z wybranych kanałów (starszy A lub starszy B) nie będzie działać z systemem Harlune Ostra. Te kanały są przeznaczone dla innych systemów Harlune.<byte value="xd"/><byte value="xd"/>Czy kontynuować?</translation>
    </message>
    <message>
        <source>A channel you have selected (C, D or E) will not function without the optional Ostra Channel Expansion Module installed.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation>Jeden z wybranych kanałów (C, D lub E) nie będzie działać bez zainstalowanego opcjonalnego modułu rozszerzenia kanałów Ostra.<byte value="xd"/><byte value="xd"/>Czy kontynuować?</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Wersja:</translation>
    </message>
    <message>
        <source>Copyright © Harlune. All rights reserved.
This program is protected by copyright law and international treaties.</source>
        <translation>Copyright © Harlune. Wszelkie prawa zastrzeżone.
Ten program jest chroniony prawem autorskim i umowami międzynarodowymi.</translation>
    </message>
    <message>
        <source>Online Help</source>
        <translation>Pomoc online</translation>
    </message>
    <message>
        <source>Demonstration build: sample firmware</source>
        <translation>Wersja demonstracyjna: przykładowy firmware</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Błąd</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informacja</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Potwierdzenie</translation>
    </message>
    <message>
        <source>Harlune Microphone Configuration - Error</source>
        <translation>Konfiguracja mikrofonu Harlune - błąd</translation>
    </message>
    <message>
        <source>An unexpected error occurred and the program cannot go on safely. A report was added to &quot;%1&quot;. Nothing has been sent anywhere.</source>
        <translation>Wystąpił nieoczekiwany błąd i program nie może bezpiecznie kontynuować pracy. Raport dopisano do pliku „%1”. Nic nie zostało nigdzie wysłane.</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Pokaż szczegóły</translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation>Ukryj szczegóły</translation>
    </message>
    <message>
        <source>Save Report...</source>
        <translation>Zapisz raport...</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Uruchom ponownie</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zamknij</translation>
    </message>
    <message>
        <source>Save Error Report</source>
        <translation>Zapisywanie raportu o błędzie</translation>
    </message>
    <message>
        <source>The report could not be saved to &quot;%1&quot;.</source>
        <translation>Nie można zapisać raportu w „%1”.</translation>
    </message>
</context>
<context>
    <name>TAboutForm</name>
    <message>
        <source>About</source>
        <translation>O programie</translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Ustawienia mikrofonu Harlune</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;diagnostics&quot;&gt;Diagnostics&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;diagnostics&quot;&gt;Diagnostyka&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Update &amp;History...</source>
        <translation>&amp;Historia aktualizacji...</translation>
    </message>
</context>
<context>
    <name>TChangeNameForm</name>
    <message>
        <source>Change Microphone Name</source>
        <translation>Zmiana nazwy mikrofonu</translation>
    </message>
    <message>
        <source>This name will appear on your Ostra Tower LCD for easy identification.</source>
        <translation>Ta nazwa będzie wyświetlana na ekranie LCD wieży Ostra, co ułatwi rozpoznanie mikrofonu.</translation>
    </message>
    <message>
        <source>Microphone Name</source>
        <translation>Nazwa mikrofonu</translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation>Pozostało znaków: 12</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Microphone &amp;Name</source>
        <translation>&amp;Nazwa mikrofonu</translation>
    </message>
    <message>
        <source>Up to 12 letters, digits, blanks and the characters - _ . , &apos; ( ) #.</source>
        <translation>Do 12 liter, cyfr, spacji oraz znaków - _ . , &apos; ( ) #.</translation>
    </message>
</context>
<context>
    <name>TChannelsForm</name>
    <message>
        <source>Channel Assignments</source>
        <translation>Przypisanie kanałów</translation>
    </message>
    <message>
        <source>Choose which channels are assigned to the microphone.

Channels C, D and E are only available on Ostra Towers with a channel expansion board installed.</source>
        <translation>Wybór kanałów przypisanych do mikrofonu.

Kanały C, D i E są dostępne tylko w wieżach Ostra z zainstalowaną płytką rozszerzenia kanałów.</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;info&quot;&gt;More information&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;info&quot;&gt;Więcej informacji&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Switch Position 1</source>
        <translation>Pozycja przełącznika 1</translation>
    </message>
    <message>
        <source>Switch Position 2</source>
        <translation>Pozycja przełącznika 2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Switch Position &amp;1</source>
        <translation>Pozycja przełącznika &amp;1</translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 1.</source>
        <translation>Kanał używany przez mikrofon, gdy przełącznik jest w pozycji 1.</translation>
    </message>
    <message>
        <source>Switch Position &amp;2</source>
        <translation>Pozycja przełącznika &amp;2</translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 2.</source>
        <translation>Kanał używany przez mikrofon, gdy przełącznik jest w pozycji 2.</translation>
    </message>
</context>
<context>
    <name>TChannelsInfoForm</name>
    <message>
        <source>Channel Information</source>
        <translation>Informacje o kanałach</translation>
    </message>
    <message>
        <source>If you have two microphones using the same channel, neither will operate properly when used simultaneously. We recommend only modifying the microphone channel assignments when you have the channel expansion module installed. Consult your user guide for setup configuration when using three or more microphones in one room.</source>
        <translation>Jeśli dwa mikrofony używają tego samego kanału, żaden z nich nie będzie działać prawidłowo podczas jednoczesnego używania. Zalecamy zmienianie przypisania kanałów mikrofonu tylko wtedy, gdy jest zainstalowany moduł rozszerzenia kanałów. Konfigurację dla trzech lub więcej mikrofonów w jednej sali opisano w instrukcji obsługi.</translation>
    </message>
    <message>
        <source>The channel selector switch is located in the battery compartment.</source>
        <translation>Przełącznik wyboru kanału znajduje się w komorze baterii.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zamknij</translation>
    </message>
</context>
<context>
    <name>TCrashReportForm</name>
    <message>
        <source>Error details</source>
        <translation>Szczegóły błędu</translation>
    </message>
</context>
<context>
    <name>TDiagnosticOptionsForm</name>
    <message>
        <source>Checks for firmware updates once a day and when a microphone is plugged in, and tells you when one is available. It never updates by itself.</source>
        <translation>Sprawdza aktualizacje oprogramowania raz dziennie i po podłączeniu mikrofonu oraz informuje o dostępnej aktualizacji. Nigdy nie aktualizuje samodzielnie.</translation>
    </message>
    <message>
        <source>Check for firmware &amp;updates while this program is closed</source>
        <translation>Sprawdzaj akt&amp;ualizacje oprogramowania, gdy program jest zamknięty</translation>
    </message>
    <message>
        <source>Diagnostic Options</source>
        <translation>Opcje diagnostyczne</translation>
    </message>
    <message>
        <source>Save the logs, options and a description of this computer in one .zip for support; serial numbers, your user name and home folder are taken out</source>
        <translation>Zapisuje dzienniki, opcje i opis tego komputera w jednym pliku .zip dla pomocy technicznej; numery seryjne, nazwa użytkownika i folder domowy są usuwane</translation>
    </message>
    <message>
        <source>Open log file in default editor for .log files</source>
        <translation>Otwiera plik dziennika w domyślnym edytorze plików .log</translation>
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
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Save Support Bundle</source>
        <translation>Zapisywanie pakietu dla pomocy technicznej</translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation>Archiwum ZIP (*.zip)</translation>
    </message>
    <message>
        <source>The support bundle was saved to
%1</source>
        <translation>Pakiet dla pomocy technicznej zapisano w
%1</translation>
    </message>
    <message>
        <source>The support bundle could not be saved to
%1

%2</source>
        <translation>Nie można zapisać pakietu dla pomocy technicznej w
%1

%2</translation>
    </message>
    <message>
        <source>Log types</source>
        <translation>Typy dziennika</translation>
    </message>
    <message>
        <source>The kinds of events written to the diagnostic file.</source>
        <translation>Rodzaje zdarzeń zapisywanych w pliku diagnostycznym.</translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation>Zaznacz &amp;wszystko</translation>
    </message>
    <message>
        <source>Save Support &amp;Bundle...</source>
        <translation>Zapisz &amp;pakiet...</translation>
    </message>
    <message>
        <source>&amp;Diagnostic File:</source>
        <translation>Plik &amp;diagnostyczny:</translation>
    </message>
    <message>
        <source>Diagnostic File</source>
        <translation>Plik diagnostyczny</translation>
    </message>
    <message>
        <source>View diagnostic file</source>
        <translation>Podgląd pliku diagnostycznego</translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdateForm</name>
    <message>
        <source>Microphone Update</source>
        <translation>Aktualizacja mikrofonu</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>%1: %2.<byte value="xd"/>    Fix: %3.</source>
        <translation>%1: %2.<byte value="xd"/>    Rozwiązanie: %3.</translation>
    </message>
    <message>
        <source>The microphone is not ready for an update:</source>
        <translation>Mikrofon nie jest gotowy do aktualizacji:</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>Postęp aktualizacji</translation>
    </message>
    <message>
        <source>&amp;Start Update</source>
        <translation>&amp;Start</translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdater</name>
    <message>
        <source>Select Microphone Update File</source>
        <translation>Wybór pliku aktualizacji mikrofonu</translation>
    </message>
    <message>
        <source>Update File (*.uld)</source>
        <translation>Plik aktualizacji (*.uld)</translation>
    </message>
</context>
<context>
    <name>TGDIpBatteryMeter</name>
    <message>
        <source>%1 %, charging</source>
        <translation>%1%, ładowanie</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1%</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Ustawienia mikrofonu Harlune</translation>
    </message>
    <message>
        <source>Connect a Harlune Microphone to your computer’s USB port to change settings.</source>
        <translation>Aby zmienić ustawienia, należy podłączyć mikrofon Harlune do portu USB komputera.</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nazwa:</translation>
    </message>
    <message>
        <source>Serial Number:</source>
        <translation>Numer seryjny:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Wersja:</translation>
    </message>
    <message>
        <source>Battery:</source>
        <translation>Bateria:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opcje</translation>
    </message>
    <message>
        <source>Program the operating channels for the microphone.</source>
        <translation>Programowanie kanałów roboczych mikrofonu.</translation>
    </message>
    <message>
        <source>Set the microphone power to balance range and battery life.</source>
        <translation>Dobór mocy mikrofonu, aby zrównoważyć zasięg i czas pracy baterii.</translation>
    </message>
    <message>
        <source>Restore the microphone settings to factory defaults.</source>
        <translation>Przywrócenie fabrycznych ustawień mikrofonu.</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualizacja</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Wyszukiwanie aktualizacji...</translation>
    </message>
    <message>
        <source>Update the microphone using a file received from Harlune.</source>
        <translation>Aktualizacja mikrofonu z pliku otrzymanego od firmy Harlune.</translation>
    </message>
    <message>
        <source>Please disconnect all Harlune microphones from the computer and 
reconnect the microphone that you want to configure.</source>
        <translation>Należy odłączyć od komputera wszystkie mikrofony Harlune i 
ponownie podłączyć mikrofon, który ma zostać skonfigurowany.</translation>
    </message>
    <message>
        <source>Microphone update is in progress.</source>
        <translation>Trwa aktualizacja mikrofonu.</translation>
    </message>
    <message>
        <source>Please do not disconnect the microphone from the computer unless prompted to do so.</source>
        <translation>Proszę nie odłączać mikrofonu od komputera, dopóki program o to nie poprosi.</translation>
    </message>
    <message>
        <source>About and Help</source>
        <translation>Informacje i pomoc</translation>
    </message>
    <message>
        <source>Shows the program version, the online help and the diagnostic options.</source>
        <translation>Wyświetla wersję programu, pomoc online i opcje diagnostyczne.</translation>
    </message>
    <message>
        <source>About and Help (F1)</source>
        <translation>Informacje i pomoc (F1)</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Reading the microphone</source>
        <translation>Odczytywanie mikrofonu</translation>
    </message>
    <message>
        <source>Change name</source>
        <translation>Zmiana nazwy</translation>
    </message>
    <message>
        <source>Give the microphone a new name.</source>
        <translation>Nadanie mikrofonowi nowej nazwy.</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>Z&amp;mień</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Bateria</translation>
    </message>
    <message>
        <source>C&amp;hannel Assignments</source>
        <translation>Przypisanie &amp;kanałów</translation>
    </message>
    <message>
        <source>&amp;TalkRange</source>
        <translation>&amp;TalkRange</translation>
    </message>
    <message>
        <source>&amp;Restore Defaults...</source>
        <translation>Przywróć &amp;domyślne...</translation>
    </message>
    <message>
        <source>Install the newest firmware from Harlune in the microphone.</source>
        <translation>Instalacja w mikrofonie najnowszego firmware firmy Harlune.</translation>
    </message>
    <message>
        <source>Update &amp;Now</source>
        <translation>&amp;Aktualizuj teraz</translation>
    </message>
    <message>
        <source>Update From &amp;File</source>
        <translation>Aktualizuj z &amp;pliku</translation>
    </message>
    <message>
        <source>Microphone Settings</source>
        <translation>Ustawienia mikrofonu</translation>
    </message>
</context>
<context>
    <name>TTalkRangeForm</name>
    <message>
        <source>TalkRange - Microphone Power Adjustment</source>
        <translation>TalkRange - regulacja mocy mikrofonu</translation>
    </message>
    <message>
        <source>Talk longer</source>
        <translation>Dłuższa praca</translation>
    </message>
    <message>
        <source>Talk from farther away</source>
        <translation>Większy zasięg</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>TalkRange level</source>
        <translation>Poziom TalkRange</translation>
    </message>
    <message>
        <source>Lower levels let the microphone talk longer, higher levels let it be heard from farther away.</source>
        <translation>Niższe poziomy wydłużają czas pracy mikrofonu, wyższe pozwalają słyszeć go z większej odległości.</translation>
    </message>
</context>
<context>
    <name>TUpdateHistoryForm</name>
    <message>
        <source>Export CSV...</source>
        <translation>Eksportuj CSV...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zamknij</translation>
    </message>
    <message>
        <source>Update History</source>
        <translation>Historia aktualizacji</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Początek</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>Numer seryjny</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produkt</translation>
    </message>
    <message>
        <source>Version Before</source>
        <translation>Wersja przed</translation>
    </message>
    <message>
        <source>Version After</source>
        <translation>Wersja po</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Plik</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Wynik</translation>
    </message>
    <message>
        <source>Bytes Sent</source>
        <translation>Wysłane bajty</translation>
    </message>
    <message>
        <source>Duration (s)</source>
        <translation>Czas trwania (s)</translation>
    </message>
    <message>
        <source>Session State</source>
        <translation>Stan sesji</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Komunikat</translation>
    </message>
    <message>
        <source>Settings Restored</source>
        <translation>Przywrócone ustawienia</translation>
    </message>
    <message>
        <source>File SHA-256</source>
        <translation>SHA-256 pliku</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Numer seryjny</translation>
    </message>
    <message>
        <source>&amp;Filter by serial number:</source>
        <translation>&amp;Filtr wg numeru seryjnego:</translation>
    </message>
    <message>
        <source>Export Update History</source>
        <translation>Eksport historii aktualizacji</translation>
    </message>
    <message>
        <source>CSV File (*.csv)</source>
        <translation>Plik CSV (*.csv)</translation>
    </message>
    <message>
        <source>The update history could not be saved to &quot;%1&quot;: %2</source>
        <translation>Nie można zapisać historii aktualizacji w „%1”: %2</translation>
    </message>
    <message>
        <source>Update attempts</source>
        <translation>Próby aktualizacji</translation>
    </message>
    <message>
        <source>Succeeded</source>
        <translation>Udana</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Nieudana</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Przerwana</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>W toku</translation>
    </message>
    <message>
        <source>Teacher microphone</source>
        <translation>Mikrofon nauczyciela</translation>
    </message>
    <message>
        <source>Student microphone</source>
        <translation>Mikrofon ucznia</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Bezczynna</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Oczekiwanie</translation>
    </message>
    <message>
        <source>Transferring</source>
        <translation>Przesyłanie</translation>
    </message>
    <message>
        <source>Error %1</source>
        <translation>Błąd %1</translation>
    </message>
    <message>
        <source>No update has been recorded yet.</source>
        <translation>Nie zarejestrowano jeszcze żadnej aktualizacji.</translation>
    </message>
    <message>
        <source>The update history cannot be read: %1</source>
        <translation>Nie można odczytać historii aktualizacji: %1</translation>
    </message>
</context>
<context>
    <name>UpdateReadiness</name>
    <message>
        <source>Access to the device</source>
        <translation>Dostęp do urządzenia</translation>
    </message>
    <message>
        <source>%1 can be read and written</source>
        <translation>%1 można odczytywać i zapisywać</translation>
    </message>
    <message>
        <source>%1 cannot be read and written by this user</source>
        <translation>ten użytkownik nie może odczytywać ani zapisywać %1</translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules), log in at the computer itself, then unplug and plug in the microphone</source>
        <translation>zainstalować regułę urządzenia z pakietu (70-padmist.rules), zalogować się bezpośrednio przy komputerze, a następnie odłączyć i ponownie podłączyć mikrofon</translation>
    </message>
    <message>
        <source>Port free</source>
        <translation>Port wolny</translation>
    </message>
    <message>
        <source>a program</source>
        <translation>program</translation>
    </message>
    <message>
        <source>no other program has the port open</source>
        <translation>żaden inny program nie ma otwartego portu</translation>
    </message>
    <message>
        <source>in use by %1</source>
        <translation>używany przez: %1</translation>
    </message>
    <message>
        <source>close that program (or end that process), then try again</source>
        <translation>zamknąć ten program (lub zakończyć ten proces), a następnie spróbować ponownie</translation>
    </message>
    <message>
        <source>ModemManager</source>
        <translation>ModemManager</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>nie działa</translation>
    </message>
    <message>
        <source>running, ignores this microphone</source>
        <translation>działa, ignoruje ten mikrofon</translation>
    </message>
    <message>
        <source>running; a simulated microphone is not probed</source>
        <translation>działa; symulowany mikrofon nie jest sondowany</translation>
    </message>
    <message>
        <source>running, and it may probe the microphone during the update</source>
        <translation>działa i może sondować mikrofon podczas aktualizacji</translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules, which tells ModemManager to ignore the microphone) and replug the microphone, or stop ModemManager: sudo systemctl stop ModemManager</source>
        <translation>zainstalować regułę urządzenia z pakietu (70-padmist.rules, która każe usłudze ModemManager ignorować mikrofon) i ponownie podłączyć mikrofon albo zatrzymać ModemManager: sudo systemctl stop ModemManager</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Bateria</translation>
    </message>
    <message>
        <source>a microphone that needs an update cannot tell</source>
        <translation>mikrofon wymagający aktualizacji nie podaje tej informacji</translation>
    </message>
    <message>
        <source>not reported</source>
        <translation>brak danych</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1%</translation>
    </message>
    <message>
        <source>%1 %, less than %2 %</source>
        <translation>%1%, mniej niż %2%</translation>
    </message>
    <message>
        <source>leave the microphone connected to charge until it shows at least %1 %</source>
        <translation>pozostawić mikrofon podłączony do ładowania, aż wskaże co najmniej %1%</translation>
    </message>
    <message>
        <source>Free space</source>
        <translation>Wolne miejsce</translation>
    </message>
    <message>
        <source>the data folder&apos;s disk cannot be asked</source>
        <translation>nie można sprawdzić dysku folderu danych</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 free</source>
        <translation>wolne: %1</translation>
    </message>
    <message>
        <source>%1 free in %2, %3 needed</source>
        <translation>wolne w %2: %1, wymagane: %3</translation>
    </message>
    <message>
        <source>free at least %1 on that disk</source>
        <translation>zwolnić co najmniej %1 na tym dysku</translation>
    </message>
    <message>
        <source>Firmware file</source>
        <translation>Plik firmware</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 nie istnieje</translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld)</source>
        <translation>wybrać plik firmware Harlune (*.uld)</translation>
    </message>
    <message>
        <source>%1 is not a valid Harlune microphone firmware file</source>
        <translation>%1 nie jest prawidłowym plikiem firmware mikrofonu Harlune</translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld) as the update service or Harlune gave it</source>
        <translation>wybrać plik firmware Harlune (*.uld) w postaci otrzymanej od serwisu aktualizacji lub firmy Harlune</translation>
    </message>
    <message>
        <source>%1 is a sample file for demonstrations</source>
        <translation>%1 jest przykładowym plikiem do celów demonstracyjnych</translation>
    </message>
    <message>
        <source>install the package built with Harlune&apos;s firmware files, or choose a real firmware file</source>
        <translation>zainstalować pakiet zbudowany z plikami firmware firmy Harlune albo wybrać prawdziwy plik firmware</translation>
    </message>
</context>
<context>
    <name>Notifications</name>
    <message>
        <source>the microphone</source>
        <translation>mikrofonu</translation>
    </message>
    <message>
        <source>A firmware update is available for %1</source>
        <translation>Dostępna jest aktualizacja oprogramowania dla: %1</translation>
    </message>
    <message>
        <source>Version %1 is ready to install; the microphone has %2.</source>
        <translation>Wersja %1 jest gotowa do instalacji; mikrofon ma wersję %2.</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Aktualizuj teraz</translation>
    </message>
    <message>
        <source>Open Harlune Microphone Configuration to update it.</source>
        <translation>Otwórz konfigurację mikrofonów Harlune, aby go zaktualizować.</translation>
    </message>
    <message>
        <source>Update finished</source>
        <translation>Aktualizacja zakończona</translation>
    </message>
    <message>
        <source>The firmware of %1 was updated.</source>
        <translation>Oprogramowanie mikrofonu %1 zostało zaktualizowane.</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Aktualizacja nie powiodła się</translation>
    </message>
    <message>
        <source>The firmware of %1 was not updated.</source>
        <translation>Oprogramowanie mikrofonu %1 nie zostało zaktualizowane.</translation>
    </message>
    <message>
        <source>systemctl was not found: this computer does not run systemd for its users.</source>
        <translation>Nie znaleziono systemctl: ten komputer nie uruchamia systemd dla użytkowników.</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>Nie można uruchomić %1: %2</translation>
    </message>
    <message>
        <source>systemctl gave no answer within %1 seconds.</source>
        <translation>systemctl nie odpowiedział w ciągu %1 s.</translation>
    </message>
    <message>
        <source>systemctl ended abnormally.</source>
        <translation>systemctl zakończył działanie nieprawidłowo.</translation>
    </message>
    <message>
        <source>The update check for a closed program is not installed: it comes with the package.</source>
        <translation>Sprawdzanie aktualizacji przy zamkniętym programie nie jest zainstalowane: jest częścią pakietu.</translation>
    </message>
    <message>
        <source>systemctl --user is-enabled failed: %1</source>
        <translation>systemctl --user is-enabled nie powiodło się: %1</translation>
    </message>
    <message>
        <source>systemctl ended with status %1.</source>
        <translation>systemctl zakończył się ze statusem %1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; failed:
%2</source>
        <translation>„%1” nie powiodło się:
%2</translation>
    </message>
</context>
</TS>
