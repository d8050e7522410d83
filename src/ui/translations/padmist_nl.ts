<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>LogTypes</name>
    <message>
        <source>General</source>
        <translation>Algemeen</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Firmware-update</translation>
    </message>
    <message>
        <source>Firmware Update HTTP Session</source>
        <translation>HTTP-sessie van de firmware-update</translation>
    </message>
    <message>
        <source>USB Serial Device Connected</source>
        <translation>Serieel USB-apparaat aangesloten</translation>
    </message>
    <message>
        <source>USB Serial Device Removed</source>
        <translation>Serieel USB-apparaat verwijderd</translation>
    </message>
    <message>
        <source>USB Device Manager</source>
        <translation>USB-apparaatbeheer</translation>
    </message>
    <message>
        <source>Serial Communications</source>
        <translation>Seriële communicatie</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Ready to update your microphone. <byte value="xd"/>
<byte value="xd"/>
Click Start Update to begin.</source>
        <translation>De microfoon kan nu worden bijgewerkt. <byte value="xd"/>
<byte value="xd"/>
Klik op &apos;Starten&apos; om te beginnen.</translation>
    </message>
    <message>
        <source>Disconnect the microphone from the computer, then reconnect the microphone to continue the update.</source>
        <translation>Koppel de microfoon los van de computer en sluit deze weer aan om door te gaan met de update.</translation>
    </message>
    <message>
        <source>Update in progress, please wait...<byte value="xd"/><byte value="xd"/>Do not disconnect the microphone.</source>
        <translation>Update wordt uitgevoerd, even geduld...<byte value="xd"/><byte value="xd"/>Koppel de microfoon niet los.</translation>
    </message>
    <message>
        <source>The update could not be completed because the update file could not by accessed.</source>
        <translation>De update kon niet worden voltooid omdat het updatebestand niet toegankelijk was.</translation>
    </message>
    <message>
        <source>An error occurred and the update could not be completed.</source>
        <translation>Er is een fout opgetreden en de update kon niet worden voltooid.</translation>
    </message>
    <message>
        <source>The update could not be completed because contact with the microphone has been lost. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation>De update kon niet worden voltooid omdat de verbinding met de microfoon is verbroken. Sluit de microfoon met de USB-kabel aan op de computer en start de update opnieuw.</translation>
    </message>
    <message>
        <source>The microphone already has firmware %1, the version of the update file.</source>
        <translation>De microfoon heeft al firmware %1, de versie van het updatebestand.</translation>
    </message>
    <message>
        <source>The microphone has firmware %1, newer than %2 of the update file.</source>
        <translation>De microfoon heeft firmware %1, nieuwer dan versie %2 van het updatebestand.</translation>
    </message>
    <message>
        <source>Install it anyway?</source>
        <translation>Toch installeren?</translation>
    </message>
    <message>
        <source>The update could not be completed because the update command could not be sent to the device.</source>
        <translation>De update kon niet worden voltooid omdat de updateopdracht niet naar het apparaat kon worden verzonden.</translation>
    </message>
    <message>
        <source>An error occurred and the microphone could not be updated.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation>Er is een fout opgetreden en de microfoon kon niet worden bijgewerkt.<byte value="xd"/><byte value="xd"/>Sluit dit bericht, koppel de microfoon los, sluit deze weer aan en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>The update could not be completed. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation>De update kon niet worden voltooid. Sluit de microfoon met de USB-kabel aan op de computer en start de update opnieuw.</translation>
    </message>
    <message>
        <source>The microphone update failed.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation>De update van de microfoon is mislukt.<byte value="xd"/><byte value="xd"/>Sluit dit bericht, koppel de microfoon los, sluit deze weer aan en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>The microphone has been successfully updated.</source>
        <translation>De microfoon is bijgewerkt.</translation>
    </message>
    <message>
        <source>The update did not take: the microphone came back with firmware %1, not %2 of the update file.</source>
        <translation>De update is niet overgenomen: de microfoon kwam terug met firmware %1, niet %2 van het updatebestand.</translation>
    </message>
    <message>
        <source>The update did not take: the microphone still needs an update.</source>
        <translation>De update is niet overgenomen: de microfoon heeft nog steeds een update nodig.</translation>
    </message>
    <message>
        <source>The microphone did not answer after the update, so the update could not be confirmed.</source>
        <translation>De microfoon antwoordde niet na de update, dus de update kon niet worden bevestigd.</translation>
    </message>
    <message>
        <source>The file you selected is not a valid Harlune microphone firmware file.</source>
        <translation>Het geselecteerde bestand is geen geldig firmwarebestand voor Harlune-microfoons.</translation>
    </message>
    <message>
        <source>This is a sample firmware file for demonstrations. It cannot be flashed into a real microphone.</source>
        <translation>Dit is een voorbeeldbestand met firmware voor demonstraties. Het kan niet op een echte microfoon worden geïnstalleerd.</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>Initialiseren...</translation>
    </message>
    <message>
        <source>Waiting for microphone...</source>
        <translation>Wachten op microfoon...</translation>
    </message>
    <message>
        <source>Waiting for request...</source>
        <translation>Wachten op aanvraag...</translation>
    </message>
    <message>
        <source>Transferring...</source>
        <translation>Overdragen...</translation>
    </message>
    <message>
        <source>The update could not be completed.  Please contact customer care for assistance.</source>
        <translation>De update kon niet worden voltooid. Neem contact op met de klantenservice voor hulp.</translation>
    </message>
    <message>
        <source>The connected microphone needs to be updated to operate correctly. Click OK to start the update.</source>
        <translation>De aangesloten microfoon moet worden bijgewerkt om goed te werken. Klik op OK om de update te starten.</translation>
    </message>
    <message>
        <source>The base update file is missing. Please reinstall this application to restore the missing file.</source>
        <translation>Het basisupdatebestand ontbreekt. Installeer dit programma opnieuw om het ontbrekende bestand te herstellen.</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Zoeken naar update...</translation>
    </message>
    <message>
        <source>An update for the microphone is available.</source>
        <translation>Er is een update voor de microfoon beschikbaar.</translation>
    </message>
    <message>
        <source>No update is available.</source>
        <translation>Er is geen update beschikbaar.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fout</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informatie</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bevestigen</translation>
    </message>
</context>
<context>
    <name>ResourceStrings</name>
    <message>
        <source>Harlune Microphone Configuration</source>
        <translation>Harlune-microfoonconfiguratie</translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Harlune-microfooninstellingen</translation>
    </message>
    <message>
        <source>Multiple microphones are connected to your computer and/or Ostra Tower that is connected to your computer.</source>
        <translation>Er zijn meerdere microfoons aangesloten op uw computer en/of op een Ostra Tower die met uw computer is verbonden.</translation>
    </message>
    <message>
        <source>There was an error communicating with the Harlune microphone.</source>
        <translation>Er is een fout opgetreden bij de communicatie met de Harlune-microfoon.</translation>
    </message>
    <message>
        <source>No access to the port %1: install the program&apos;s package, whose device rule gives you the microphone&apos;s port, then unplug the microphone and plug it in again.</source>
        <translation>Geen toegang tot poort %1: installeer het pakket van het programma, waarvan de apparaatregel u toegang geeft tot de poort van de microfoon, en koppel daarna de microfoon los en sluit deze weer aan.</translation>
    </message>
    <message>
        <source>The port %1 is in use by %2: close that program, then unplug the microphone and plug it in again.</source>
        <translation>Poort %1 wordt gebruikt door %2: sluit dat programma af en koppel daarna de microfoon los en sluit deze weer aan.</translation>
    </message>
    <message>
        <source>The port %1 is in use by another program: close it, then unplug the microphone and plug it in again.</source>
        <translation>Poort %1 wordt gebruikt door een ander programma: sluit dat programma af en koppel daarna de microfoon los en sluit deze weer aan.</translation>
    </message>
    <message>
        <source>The port %1 is in use (updating) by %2: wait until the update has finished; the microphone then comes back by itself.</source>
        <translation>Poort %1 wordt gebruikt door %2 (bijwerken bezig): wacht tot het bijwerken klaar is; daarna verschijnt de microfoon vanzelf weer.</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Zoeken naar update...</translation>
    </message>
    <message>
        <source>% charge</source>
        <translation>% opgeladen</translation>
    </message>
    <message>
        <source>Disconnect the microphone and reconnect to try again. If the problem persists please contact Harlune Customer Care.</source>
        <translation>Koppel de microfoon los en sluit deze weer aan om het opnieuw te proberen. Neem contact op met de klantenservice van Harlune als het probleem zich blijft voordoen.</translation>
    </message>
    <message>
        <source>The new name could not be saved to the microphone.</source>
        <translation>De nieuwe naam kon niet op de microfoon worden opgeslagen.</translation>
    </message>
    <message>
        <source>The TalkRange setting could not be saved to the microphone.</source>
        <translation>De TalkRange-instelling kon niet op de microfoon worden opgeslagen.</translation>
    </message>
    <message>
        <source>The channel settings could not be saved to the microphone.</source>
        <translation>De kanaalinstellingen konden niet op de microfoon worden opgeslagen.</translation>
    </message>
    <message>
        <source>The microphone settings could not be restored to their defaults.</source>
        <translation>De microfooninstellingen konden niet worden teruggezet naar de standaardwaarden.</translation>
    </message>
    <message>
        <source>Communications with the microphone could not be established.</source>
        <translation>Er kon geen verbinding met de microfoon worden gemaakt.</translation>
    </message>
    <message>
        <source>This will restore the following settings to their factory defaults:<byte value="xd"/><byte value="xd"/>    Microphone Name<byte value="xd"/>    Channel Assignments<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>Are you sure you want to proceed?</source>
        <translation>Hiermee worden de volgende instellingen teruggezet naar de fabrieksinstellingen:<byte value="xd"/><byte value="xd"/>    Microfoonnaam<byte value="xd"/>    Kanaaltoewijzingen<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>Weet u zeker dat u wilt doorgaan?</translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation>Nog 12 tekens</translation>
    </message>
    <message>
        <source>%1 Character Remaining</source>
        <translation>Nog %1 teken</translation>
    </message>
    <message>
        <source>%1 Characters Remaining</source>
        <translation>Nog %1 tekens</translation>
    </message>
    <message>
        <source>Channel A</source>
        <translation>Kanaal A</translation>
    </message>
    <message>
        <source>Channel B</source>
        <translation>Kanaal B</translation>
    </message>
    <message>
        <source>Channel C</source>
        <translation>Kanaal C</translation>
    </message>
    <message>
        <source>Channel D</source>
        <translation>Kanaal D</translation>
    </message>
    <message>
        <source>Channel E</source>
        <translation>Kanaal E</translation>
    </message>
    <message>
        <source>Legacy Channel A</source>
        <translation>Legacy-kanaal A</translation>
    </message>
    <message>
        <source>Legacy Channel B</source>
        <translation>Legacy-kanaal B</translation>
    </message>
    <message>
        <source>You cannot assign the same channel to both switch positions on your microphone.  Please assign a unique channel to each microphone channel switch position.</source>
        <translation>U kunt niet hetzelfde kanaal aan beide schakelaarstanden van de microfoon toewijzen. Wijs aan elke schakelaarstand een eigen kanaal toe.</translation>
    </message>
    <message>
        <source>A channel you have selected (Legacy A or Legacy B) will not function with the Harlune Ostra System. These channels are for use with other Harlune Systems.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation>Een geselecteerd kanaal (Legacy A of Legacy B) werkt niet met het Harlune Ostra-systeem. Deze kanalen zijn bedoeld voor andere Harlune-systemen.<byte value="xd"/><byte value="xd"/>Wilt u doorgaan?</translation>
    </message>
    <message>
        <source>A channel you have selected (C, D or E) will not function without the optional Ostra Channel Expansion Module installed.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation>Een geselecteerd kanaal (C, D of E) werkt alleen als de optionele Ostra-kanaaluitbreidingsmodule is geïnstalleerd.<byte value="xd"/><byte value="xd"/>Wilt u doorgaan?</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versie:</translation>
    </message>
    <message>
        <source>Copyright © Harlune. All rights reserved.
This program is protected by copyright law and international treaties.</source>
        <translation>Copyright © Harlune. Alle rechten voorbehouden.
Dit programma wordt beschermd door het auteursrecht en internationale verdragen.</translation>
    </message>
    <message>
        <source>Online Help</source>
        <translation>Online-help</translation>
    </message>
    <message>
        <source>Demonstration build: sample firmware</source>
        <translation>Demoversie: voorbeeldfirmware</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fout</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informatie</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bevestigen</translation>
    </message>
    <message>
        <source>Harlune Microphone Configuration - Error</source>
        <translation>Harlune-microfoonconfiguratie - Fout</translation>
    </message>
    <message>
        <source>An unexpected error occurred and the program cannot go on safely. A report was added to &quot;%1&quot;. Nothing has been sent anywhere.</source>
        <translation>Er is een onverwachte fout opgetreden en het programma kan niet veilig verdergaan. Er is een rapport toegevoegd aan &quot;%1&quot;. Er is niets verzonden.</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Details weergeven</translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation>Details verbergen</translation>
    </message>
    <message>
        <source>Save Report...</source>
        <translation>Rapport opslaan...</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Herstarten</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Sluiten</translation>
    </message>
    <message>
        <source>Save Error Report</source>
        <translation>Foutrapport opslaan</translation>
    </message>
    <message>
        <source>The report could not be saved to &quot;%1&quot;.</source>
        <translation>Het rapport kon niet worden opgeslagen in &quot;%1&quot;.</translation>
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
        <translation>Harlune-microfooninstellingen</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;diagnostics&quot;&gt;Diagnostics&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;diagnostics&quot;&gt;Diagnose&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Update &amp;History...</source>
        <translation>Update&amp;geschiedenis...</translation>
    </message>
</context>
<context>
    <name>TChangeNameForm</name>
    <message>
        <source>Change Microphone Name</source>
        <translation>Microfoonnaam wijzigen</translation>
    </message>
    <message>
        <source>This name will appear on your Ostra Tower LCD for easy identification.</source>
        <translation>Deze naam verschijnt ter herkenning op het display van de Ostra Tower.</translation>
    </message>
    <message>
        <source>Microphone Name</source>
        <translation>Microfoonnaam</translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation>Nog 12 tekens</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Microphone &amp;Name</source>
        <translation>Microfoon&amp;naam</translation>
    </message>
    <message>
        <source>Up to 12 letters, digits, blanks and the characters - _ . , &apos; ( ) #.</source>
        <translation>Maximaal 12 letters, cijfers, spaties en de tekens - _ . , &apos; ( ) #.</translation>
    </message>
</context>
<context>
    <name>TChannelsForm</name>
    <message>
        <source>Channel Assignments</source>
        <translation>Kanaaltoewijzingen</translation>
    </message>
    <message>
        <source>Choose which channels are assigned to the microphone.

Channels C, D and E are only available on Ostra Towers with a channel expansion board installed.</source>
        <translation>Kies welke kanalen aan de microfoon worden toegewezen.

De kanalen C, D en E zijn alleen beschikbaar op een Ostra Tower met een geïnstalleerde kanaaluitbreidingsmodule.</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;info&quot;&gt;More information&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;info&quot;&gt;Meer informatie&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Switch Position 1</source>
        <translation>Schakelaarstand 1</translation>
    </message>
    <message>
        <source>Switch Position 2</source>
        <translation>Schakelaarstand 2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Switch Position &amp;1</source>
        <translation>Schakelaarstand &amp;1</translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 1.</source>
        <translation>Het kanaal dat de microfoon gebruikt in schakelaarstand 1.</translation>
    </message>
    <message>
        <source>Switch Position &amp;2</source>
        <translation>Schakelaarstand &amp;2</translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 2.</source>
        <translation>Het kanaal dat de microfoon gebruikt in schakelaarstand 2.</translation>
    </message>
</context>
<context>
    <name>TChannelsInfoForm</name>
    <message>
        <source>Channel Information</source>
        <translation>Kanaalinformatie</translation>
    </message>
    <message>
        <source>If you have two microphones using the same channel, neither will operate properly when used simultaneously. We recommend only modifying the microphone channel assignments when you have the channel expansion module installed. Consult your user guide for setup configuration when using three or more microphones in one room.</source>
        <translation>Als twee microfoons hetzelfde kanaal gebruiken, werkt geen van beide goed wanneer ze tegelijk worden gebruikt. We raden aan de kanaaltoewijzingen van de microfoon alleen te wijzigen als de kanaaluitbreidingsmodule is geïnstalleerd. Raadpleeg de gebruikershandleiding voor de configuratie als u drie of meer microfoons in één ruimte gebruikt.</translation>
    </message>
    <message>
        <source>The channel selector switch is located in the battery compartment.</source>
        <translation>De kanaalschakelaar bevindt zich in het batterijvak.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Sluiten</translation>
    </message>
</context>
<context>
    <name>TCrashReportForm</name>
    <message>
        <source>Error details</source>
        <translation>Foutdetails</translation>
    </message>
</context>
<context>
    <name>TDiagnosticOptionsForm</name>
    <message>
        <source>Checks for firmware updates once a day and when a microphone is plugged in, and tells you when one is available. It never updates by itself.</source>
        <translation>Zoekt eenmaal per dag en bij het aansluiten van een microfoon naar firmware-updates en meldt het wanneer er een is. Werkt nooit uit zichzelf bij.</translation>
    </message>
    <message>
        <source>Check for firmware &amp;updates while this program is closed</source>
        <translation>Op firmware-&amp;updates controleren terwijl dit programma gesloten is</translation>
    </message>
    <message>
        <source>Diagnostic Options</source>
        <translation>Diagnoseopties</translation>
    </message>
    <message>
        <source>Save the logs, options and a description of this computer in one .zip for support; serial numbers, your user name and home folder are taken out</source>
        <translation>De logbestanden, opties en een beschrijving van deze computer voor ondersteuning opslaan in één .zip-bestand; serienummers, uw gebruikersnaam en thuismap worden verwijderd</translation>
    </message>
    <message>
        <source>Open log file in default editor for .log files</source>
        <translation>Logbestand openen in de standaardeditor voor .log-bestanden</translation>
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
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Save Support Bundle</source>
        <translation>Supportpakket opslaan</translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation>Zip-archief (*.zip)</translation>
    </message>
    <message>
        <source>The support bundle was saved to
%1</source>
        <translation>Het supportpakket is opgeslagen in
%1</translation>
    </message>
    <message>
        <source>The support bundle could not be saved to
%1

%2</source>
        <translation>Het supportpakket kon niet worden opgeslagen in
%1

%2</translation>
    </message>
    <message>
        <source>Log types</source>
        <translation>Logtypen</translation>
    </message>
    <message>
        <source>The kinds of events written to the diagnostic file.</source>
        <translation>De soorten gebeurtenissen die naar het diagnosebestand worden geschreven.</translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation>Alles &amp;selecteren</translation>
    </message>
    <message>
        <source>Save Support &amp;Bundle...</source>
        <translation>&amp;Pakket opslaan...</translation>
    </message>
    <message>
        <source>&amp;Diagnostic File:</source>
        <translation>&amp;Diagnosebestand:</translation>
    </message>
    <message>
        <source>Diagnostic File</source>
        <translation>Diagnosebestand</translation>
    </message>
    <message>
        <source>View diagnostic file</source>
        <translation>Diagnosebestand weergeven</translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdateForm</name>
    <message>
        <source>Microphone Update</source>
        <translation>Microfoonupdate</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>%1: %2.<byte value="xd"/>    Fix: %3.</source>
        <translation>%1: %2.<byte value="xd"/>    Oplossing: %3.</translation>
    </message>
    <message>
        <source>The microphone is not ready for an update:</source>
        <translation>De microfoon is niet klaar voor een update:</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>Voortgang van update</translation>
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
        <translation>Updatebestand voor microfoon selecteren</translation>
    </message>
    <message>
        <source>Update File (*.uld)</source>
        <translation>Updatebestand (*.uld)</translation>
    </message>
</context>
<context>
    <name>TGDIpBatteryMeter</name>
    <message>
        <source>%1 %, charging</source>
        <translation>%1 %, laadt op</translation>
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
        <translation>Harlune-microfooninstellingen</translation>
    </message>
    <message>
        <source>Connect a Harlune Microphone to your computer’s USB port to change settings.</source>
        <translation>Sluit een Harlune-microfoon aan op een USB-poort van uw computer om de instellingen te wijzigen.</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microfoon</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Naam:</translation>
    </message>
    <message>
        <source>Serial Number:</source>
        <translation>Serienummer:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versie:</translation>
    </message>
    <message>
        <source>Battery:</source>
        <translation>Batterij:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opties</translation>
    </message>
    <message>
        <source>Program the operating channels for the microphone.</source>
        <translation>De kanalen instellen waarop de microfoon werkt.</translation>
    </message>
    <message>
        <source>Set the microphone power to balance range and battery life.</source>
        <translation>Het zendvermogen van de microfoon afstemmen op bereik en batterijduur.</translation>
    </message>
    <message>
        <source>Restore the microphone settings to factory defaults.</source>
        <translation>De microfooninstellingen terugzetten naar de fabrieksinstellingen.</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Zoeken naar update...</translation>
    </message>
    <message>
        <source>Update the microphone using a file received from Harlune.</source>
        <translation>De microfoon bijwerken met een bestand dat u van Harlune hebt ontvangen.</translation>
    </message>
    <message>
        <source>Please disconnect all Harlune microphones from the computer and 
reconnect the microphone that you want to configure.</source>
        <translation>Koppel alle Harlune-microfoons los van de computer en 
sluit alleen de microfoon weer aan die u wilt configureren.</translation>
    </message>
    <message>
        <source>Microphone update is in progress.</source>
        <translation>De microfoonupdate wordt uitgevoerd.</translation>
    </message>
    <message>
        <source>Please do not disconnect the microphone from the computer unless prompted to do so.</source>
        <translation>Koppel de microfoon niet los van de computer, tenzij daarom wordt gevraagd.</translation>
    </message>
    <message>
        <source>About and Help</source>
        <translation>Info en help</translation>
    </message>
    <message>
        <source>Shows the program version, the online help and the diagnostic options.</source>
        <translation>Toont de programmaversie, de online-help en de diagnoseopties.</translation>
    </message>
    <message>
        <source>About and Help (F1)</source>
        <translation>Info en help (F1)</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Reading the microphone</source>
        <translation>Microfoon wordt uitgelezen</translation>
    </message>
    <message>
        <source>Change name</source>
        <translation>Naam wijzigen</translation>
    </message>
    <message>
        <source>Give the microphone a new name.</source>
        <translation>De microfoon een nieuwe naam geven.</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>&amp;Wijzigen</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Batterij</translation>
    </message>
    <message>
        <source>C&amp;hannel Assignments</source>
        <translation>&amp;Kanaaltoewijzingen</translation>
    </message>
    <message>
        <source>&amp;TalkRange</source>
        <translation>&amp;TalkRange</translation>
    </message>
    <message>
        <source>&amp;Restore Defaults...</source>
        <translation>Standaard &amp;herstellen...</translation>
    </message>
    <message>
        <source>Install the newest firmware from Harlune in the microphone.</source>
        <translation>De nieuwste firmware van Harlune op de microfoon installeren.</translation>
    </message>
    <message>
        <source>Update &amp;Now</source>
        <translation>&amp;Nu bijwerken</translation>
    </message>
    <message>
        <source>Update From &amp;File</source>
        <translation>Update uit &amp;bestand</translation>
    </message>
    <message>
        <source>Microphone Settings</source>
        <translation>Microfooninstellingen</translation>
    </message>
</context>
<context>
    <name>TTalkRangeForm</name>
    <message>
        <source>TalkRange - Microphone Power Adjustment</source>
        <translation>TalkRange - Zendvermogen van de microfoon</translation>
    </message>
    <message>
        <source>Talk longer</source>
        <translation>Meer spreektijd</translation>
    </message>
    <message>
        <source>Talk from farther away</source>
        <translation>Meer bereik</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>TalkRange level</source>
        <translation>TalkRange-niveau</translation>
    </message>
    <message>
        <source>Lower levels let the microphone talk longer, higher levels let it be heard from farther away.</source>
        <translation>Met een lager niveau heeft de microfoon meer spreektijd, met een hoger niveau is hij van verder weg te horen.</translation>
    </message>
</context>
<context>
    <name>TUpdateHistoryForm</name>
    <message>
        <source>Export CSV...</source>
        <translation>CSV exporteren...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Sluiten</translation>
    </message>
    <message>
        <source>Update History</source>
        <translation>Updategeschiedenis</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Gestart</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>Serienummer</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Product</translation>
    </message>
    <message>
        <source>Version Before</source>
        <translation>Versie vóór</translation>
    </message>
    <message>
        <source>Version After</source>
        <translation>Versie na</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Bestand</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Resultaat</translation>
    </message>
    <message>
        <source>Bytes Sent</source>
        <translation>Verzonden bytes</translation>
    </message>
    <message>
        <source>Duration (s)</source>
        <translation>Duur (s)</translation>
    </message>
    <message>
        <source>Session State</source>
        <translation>Sessiestatus</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>Settings Restored</source>
        <translation>Instellingen hersteld</translation>
    </message>
    <message>
        <source>File SHA-256</source>
        <translation>Bestands-SHA-256</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Serienummer</translation>
    </message>
    <message>
        <source>&amp;Filter by serial number:</source>
        <translation>&amp;Filteren op serienummer:</translation>
    </message>
    <message>
        <source>Export Update History</source>
        <translation>Updategeschiedenis exporteren</translation>
    </message>
    <message>
        <source>CSV File (*.csv)</source>
        <translation>CSV-bestand (*.csv)</translation>
    </message>
    <message>
        <source>The update history could not be saved to &quot;%1&quot;: %2</source>
        <translation>De updategeschiedenis kon niet worden opgeslagen in &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Update attempts</source>
        <translation>Updatepogingen</translation>
    </message>
    <message>
        <source>Succeeded</source>
        <translation>Geslaagd</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Mislukt</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Onderbroken</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Bezig</translation>
    </message>
    <message>
        <source>Teacher microphone</source>
        <translation>Docentmicrofoon</translation>
    </message>
    <message>
        <source>Student microphone</source>
        <translation>Leerlingmicrofoon</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Inactief</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Wachtend</translation>
    </message>
    <message>
        <source>Transferring</source>
        <translation>Overdracht</translation>
    </message>
    <message>
        <source>Error %1</source>
        <translation>Fout %1</translation>
    </message>
    <message>
        <source>No update has been recorded yet.</source>
        <translation>Er is nog geen bijwerking vastgelegd.</translation>
    </message>
    <message>
        <source>The update history cannot be read: %1</source>
        <translation>De updategeschiedenis kan niet worden gelezen: %1</translation>
    </message>
</context>
<context>
    <name>UpdateReadiness</name>
    <message>
        <source>Access to the device</source>
        <translation>Toegang tot het apparaat</translation>
    </message>
    <message>
        <source>%1 can be read and written</source>
        <translation>%1 kan worden gelezen en beschreven</translation>
    </message>
    <message>
        <source>%1 cannot be read and written by this user</source>
        <translation>%1 kan door deze gebruiker niet worden gelezen en beschreven</translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules), log in at the computer itself, then unplug and plug in the microphone</source>
        <translation>installeer de apparaatregel van het pakket (70-padmist.rules), meld u aan op de computer zelf en koppel daarna de microfoon los en sluit deze weer aan</translation>
    </message>
    <message>
        <source>Port free</source>
        <translation>Poort vrij</translation>
    </message>
    <message>
        <source>a program</source>
        <translation>een programma</translation>
    </message>
    <message>
        <source>no other program has the port open</source>
        <translation>geen ander programma heeft de poort geopend</translation>
    </message>
    <message>
        <source>in use by %1</source>
        <translation>in gebruik door %1</translation>
    </message>
    <message>
        <source>close that program (or end that process), then try again</source>
        <translation>sluit dat programma af (of beëindig dat proces) en probeer het opnieuw</translation>
    </message>
    <message>
        <source>ModemManager</source>
        <translation>ModemManager</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>niet actief</translation>
    </message>
    <message>
        <source>running, ignores this microphone</source>
        <translation>actief, negeert deze microfoon</translation>
    </message>
    <message>
        <source>running; a simulated microphone is not probed</source>
        <translation>actief; een gesimuleerde microfoon wordt niet benaderd</translation>
    </message>
    <message>
        <source>running, and it may probe the microphone during the update</source>
        <translation>actief en kan de microfoon tijdens de update benaderen</translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules, which tells ModemManager to ignore the microphone) and replug the microphone, or stop ModemManager: sudo systemctl stop ModemManager</source>
        <translation>installeer de apparaatregel van het pakket (70-padmist.rules, die ModemManager opdraagt de microfoon te negeren) en koppel de microfoon los en weer aan, of stop ModemManager: sudo systemctl stop ModemManager</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Batterij</translation>
    </message>
    <message>
        <source>a microphone that needs an update cannot tell</source>
        <translation>een microfoon die een update nodig heeft, kan de laadstatus niet melden</translation>
    </message>
    <message>
        <source>not reported</source>
        <translation>niet gemeld</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>%1 %, less than %2 %</source>
        <translation>%1 %, minder dan %2 %</translation>
    </message>
    <message>
        <source>leave the microphone connected to charge until it shows at least %1 %</source>
        <translation>laat de microfoon aangesloten om op te laden tot deze minstens %1 % aangeeft</translation>
    </message>
    <message>
        <source>Free space</source>
        <translation>Vrije ruimte</translation>
    </message>
    <message>
        <source>the data folder&apos;s disk cannot be asked</source>
        <translation>de schijf van de gegevensmap kan niet worden opgevraagd</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 free</source>
        <translation>%1 vrij</translation>
    </message>
    <message>
        <source>%1 free in %2, %3 needed</source>
        <translation>%1 vrij in %2, %3 nodig</translation>
    </message>
    <message>
        <source>free at least %1 on that disk</source>
        <translation>maak minstens %1 vrij op die schijf</translation>
    </message>
    <message>
        <source>Firmware file</source>
        <translation>Firmwarebestand</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 bestaat niet</translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld)</source>
        <translation>kies een Harlune-firmwarebestand (*.uld)</translation>
    </message>
    <message>
        <source>%1 is not a valid Harlune microphone firmware file</source>
        <translation>%1 is geen geldig firmwarebestand voor Harlune-microfoons</translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld) as the update service or Harlune gave it</source>
        <translation>kies een ongewijzigd Harlune-firmwarebestand (*.uld), zoals geleverd door de updateservice of Harlune</translation>
    </message>
    <message>
        <source>%1 is a sample file for demonstrations</source>
        <translation>%1 is een voorbeeldbestand voor demonstraties</translation>
    </message>
    <message>
        <source>install the package built with Harlune&apos;s firmware files, or choose a real firmware file</source>
        <translation>installeer het pakket dat met de firmwarebestanden van Harlune is gebouwd, of kies een echt firmwarebestand</translation>
    </message>
</context>
<context>
    <name>Notifications</name>
    <message>
        <source>the microphone</source>
        <translation>de microfoon</translation>
    </message>
    <message>
        <source>A firmware update is available for %1</source>
        <translation>Er is een firmware-update beschikbaar voor %1</translation>
    </message>
    <message>
        <source>Version %1 is ready to install; the microphone has %2.</source>
        <translation>Versie %1 staat klaar voor installatie; de microfoon heeft %2.</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Nu bijwerken</translation>
    </message>
    <message>
        <source>Open Harlune Microphone Configuration to update it.</source>
        <translation>Open Harlune-microfoonconfiguratie om hem bij te werken.</translation>
    </message>
    <message>
        <source>Update finished</source>
        <translation>Update voltooid</translation>
    </message>
    <message>
        <source>The firmware of %1 was updated.</source>
        <translation>De firmware van %1 is bijgewerkt.</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Update mislukt</translation>
    </message>
    <message>
        <source>The firmware of %1 was not updated.</source>
        <translation>De firmware van %1 is niet bijgewerkt.</translation>
    </message>
    <message>
        <source>systemctl was not found: this computer does not run systemd for its users.</source>
        <translation>systemctl is niet gevonden: deze computer draait geen systemd voor zijn gebruikers.</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 kon niet worden gestart: %2</translation>
    </message>
    <message>
        <source>systemctl gave no answer within %1 seconds.</source>
        <translation>systemctl heeft binnen %1 seconden niet geantwoord.</translation>
    </message>
    <message>
        <source>systemctl ended abnormally.</source>
        <translation>systemctl is onverwacht beëindigd.</translation>
    </message>
    <message>
        <source>The update check for a closed program is not installed: it comes with the package.</source>
        <translation>Het zoeken naar updates bij een gesloten programma is niet geïnstalleerd: het komt met het pakket.</translation>
    </message>
    <message>
        <source>systemctl --user is-enabled failed: %1</source>
        <translation>systemctl --user is-enabled is mislukt: %1</translation>
    </message>
    <message>
        <source>systemctl ended with status %1.</source>
        <translation>systemctl eindigde met status %1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; failed:
%2</source>
        <translation>‘%1’ is mislukt:
%2</translation>
    </message>
</context>
</TS>
