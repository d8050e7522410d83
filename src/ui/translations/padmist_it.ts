<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>LogTypes</name>
    <message>
        <source>General</source>
        <translation>Generale</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Aggiornamento del firmware</translation>
    </message>
    <message>
        <source>Firmware Update HTTP Session</source>
        <translation>Sessione HTTP di aggiornamento del firmware</translation>
    </message>
    <message>
        <source>USB Serial Device Connected</source>
        <translation>Dispositivo seriale USB collegato</translation>
    </message>
    <message>
        <source>USB Serial Device Removed</source>
        <translation>Dispositivo seriale USB rimosso</translation>
    </message>
    <message>
        <source>USB Device Manager</source>
        <translation>Gestione dispositivi USB</translation>
    </message>
    <message>
        <source>Serial Communications</source>
        <translation>Comunicazioni seriali</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Ready to update your microphone. <byte value="xd"/>
<byte value="xd"/>
Click Start Update to begin.</source>
        <translation>Pronto per l&apos;aggiornamento. <byte value="xd"/>
<byte value="xd"/>
Fare clic su Avvia.</translation>
    </message>
    <message>
        <source>Disconnect the microphone from the computer, then reconnect the microphone to continue the update.</source>
        <translation>Scollegare il microfono dal computer, quindi ricollegarlo per proseguire l&apos;aggiornamento.</translation>
    </message>
    <message>
        <source>Update in progress, please wait...<byte value="xd"/><byte value="xd"/>Do not disconnect the microphone.</source>
        <translation>Aggiornamento in corso, attendere...<byte value="xd"/><byte value="xd"/>Non scollegare il microfono.</translation>
    </message>
    <message>
        <source>The update could not be completed because the update file could not by accessed.</source>
        <translation>Impossibile completare l&apos;aggiornamento: il file di aggiornamento non è accessibile.</translation>
    </message>
    <message>
        <source>An error occurred and the update could not be completed.</source>
        <translation>Si è verificato un errore e non è stato possibile completare l&apos;aggiornamento.</translation>
    </message>
    <message>
        <source>The update could not be completed because contact with the microphone has been lost. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation>Impossibile completare l&apos;aggiornamento: la comunicazione con il microfono si è interrotta. Collegare il microfono al computer con il cavo USB e riavviare l&apos;aggiornamento.</translation>
    </message>
    <message>
        <source>The microphone already has firmware %1, the version of the update file.</source>
        <translation>Il microfono ha già il firmware %1, la versione del file di aggiornamento.</translation>
    </message>
    <message>
        <source>The microphone has firmware %1, newer than %2 of the update file.</source>
        <translation>Il microfono ha il firmware %1, più recente della versione %2 del file di aggiornamento.</translation>
    </message>
    <message>
        <source>Install it anyway?</source>
        <translation>Installarlo comunque?</translation>
    </message>
    <message>
        <source>The update could not be completed because the update command could not be sent to the device.</source>
        <translation>Impossibile completare l&apos;aggiornamento: non è stato possibile inviare il comando di aggiornamento al dispositivo.</translation>
    </message>
    <message>
        <source>An error occurred and the microphone could not be updated.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation>Si è verificato un errore e non è stato possibile aggiornare il microfono.<byte value="xd"/><byte value="xd"/>Chiudere questo messaggio, scollegare e ricollegare il microfono, quindi riprovare.</translation>
    </message>
    <message>
        <source>The update could not be completed. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation>Impossibile completare l&apos;aggiornamento. Collegare il microfono al computer con il cavo USB e riavviare l&apos;aggiornamento.</translation>
    </message>
    <message>
        <source>The microphone update failed.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation>Aggiornamento del microfono non riuscito.<byte value="xd"/><byte value="xd"/>Chiudere questo messaggio, scollegare e ricollegare il microfono, quindi riprovare.</translation>
    </message>
    <message>
        <source>The microphone has been successfully updated.</source>
        <translation>Il microfono è stato aggiornato correttamente.</translation>
    </message>
    <message>
        <source>The update did not take: the microphone came back with firmware %1, not %2 of the update file.</source>
        <translation>L'aggiornamento non è riuscito: il microfono è tornato con il firmware %1, non %2 del file di aggiornamento.</translation>
    </message>
    <message>
        <source>The update did not take: the microphone still needs an update.</source>
        <translation>L'aggiornamento non è riuscito: il microfono deve ancora essere aggiornato.</translation>
    </message>
    <message>
        <source>The microphone did not answer after the update, so the update could not be confirmed.</source>
        <translation>Il microfono non ha risposto dopo l'aggiornamento, quindi non è stato possibile confermare l'aggiornamento.</translation>
    </message>
    <message>
        <source>The file you selected is not a valid Harlune microphone firmware file.</source>
        <translation>Il file selezionato non è un file firmware valido per microfoni Harlune.</translation>
    </message>
    <message>
        <source>This is a sample firmware file for demonstrations. It cannot be flashed into a real microphone.</source>
        <translation>Questo è un file firmware di esempio per dimostrazioni. Non può essere installato su un microfono reale.</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>Inizializzazione...</translation>
    </message>
    <message>
        <source>Waiting for microphone...</source>
        <translation>In attesa del microfono...</translation>
    </message>
    <message>
        <source>Waiting for request...</source>
        <translation>In attesa della richiesta...</translation>
    </message>
    <message>
        <source>Transferring...</source>
        <translation>Trasferimento in corso...</translation>
    </message>
    <message>
        <source>The update could not be completed.  Please contact customer care for assistance.</source>
        <translation>Impossibile completare l&apos;aggiornamento. Contattare il servizio clienti per assistenza.</translation>
    </message>
    <message>
        <source>The connected microphone needs to be updated to operate correctly. Click OK to start the update.</source>
        <translation>Il microfono collegato deve essere aggiornato per funzionare correttamente. Fare clic su OK per avviare l&apos;aggiornamento.</translation>
    </message>
    <message>
        <source>The base update file is missing. Please reinstall this application to restore the missing file.</source>
        <translation>Il file di aggiornamento di base è mancante. Reinstallare l&apos;applicazione per ripristinare il file mancante.</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Ricerca aggiornamenti...</translation>
    </message>
    <message>
        <source>An update for the microphone is available.</source>
        <translation>È disponibile un aggiornamento per il microfono.</translation>
    </message>
    <message>
        <source>No update is available.</source>
        <translation>Nessun aggiornamento disponibile.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
</context>
<context>
    <name>ResourceStrings</name>
    <message>
        <source>Harlune Microphone Configuration</source>
        <translation>Configurazione microfoni Harlune</translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Impostazioni microfoni Harlune</translation>
    </message>
    <message>
        <source>Multiple microphones are connected to your computer and/or Ostra Tower that is connected to your computer.</source>
        <translation>Più microfoni sono collegati al computer e/o all&apos;Ostra Tower collegata al computer.</translation>
    </message>
    <message>
        <source>There was an error communicating with the Harlune microphone.</source>
        <translation>Si è verificato un errore di comunicazione con il microfono Harlune.</translation>
    </message>
    <message>
        <source>No access to the port %1: install the program&apos;s package, whose device rule gives you the microphone&apos;s port, then unplug the microphone and plug it in again.</source>
        <translation>Nessun accesso alla porta %1: installare il pacchetto del programma, la cui regola di dispositivo concede l&apos;accesso alla porta del microfono, quindi scollegare e ricollegare il microfono.</translation>
    </message>
    <message>
        <source>The port %1 is in use by %2: close that program, then unplug the microphone and plug it in again.</source>
        <translation>La porta %1 è in uso da parte di %2: chiudere il programma, quindi scollegare e ricollegare il microfono.</translation>
    </message>
    <message>
        <source>The port %1 is in use by another program: close it, then unplug the microphone and plug it in again.</source>
        <translation>La porta %1 è in uso da parte di un altro programma: chiuderlo, quindi scollegare e ricollegare il microfono.</translation>
    </message>
    <message>
        <source>The port %1 is in use (updating) by %2: wait until the update has finished; the microphone then comes back by itself.</source>
        <translation>La porta %1 è in uso da parte di %2 (aggiornamento in corso): attendere la fine dell&apos;aggiornamento; il microfono ricomparirà poi da solo.</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Ricerca aggiornamenti...</translation>
    </message>
    <message>
        <source>% charge</source>
        <translation>% di carica</translation>
    </message>
    <message>
        <source>Disconnect the microphone and reconnect to try again. If the problem persists please contact Harlune Customer Care.</source>
        <translation>Scollegare e ricollegare il microfono per riprovare. Se il problema persiste, contattare il servizio clienti Harlune.</translation>
    </message>
    <message>
        <source>The new name could not be saved to the microphone.</source>
        <translation>Impossibile salvare il nuovo nome nel microfono.</translation>
    </message>
    <message>
        <source>The TalkRange setting could not be saved to the microphone.</source>
        <translation>Impossibile salvare l&apos;impostazione TalkRange nel microfono.</translation>
    </message>
    <message>
        <source>The channel settings could not be saved to the microphone.</source>
        <translation>Impossibile salvare le impostazioni dei canali nel microfono.</translation>
    </message>
    <message>
        <source>The microphone settings could not be restored to their defaults.</source>
        <translation>Impossibile ripristinare le impostazioni predefinite del microfono.</translation>
    </message>
    <message>
        <source>Communications with the microphone could not be established.</source>
        <translation>Impossibile stabilire la comunicazione con il microfono.</translation>
    </message>
    <message>
        <source>This will restore the following settings to their factory defaults:<byte value="xd"/><byte value="xd"/>    Microphone Name<byte value="xd"/>    Channel Assignments<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>Are you sure you want to proceed?</source>
        <translation>Le seguenti impostazioni verranno ripristinate ai valori di fabbrica:<byte value="xd"/><byte value="xd"/>    Nome del microfono<byte value="xd"/>    Assegnazione canali<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>Procedere?</translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation>12 caratteri rimanenti</translation>
    </message>
    <message>
        <source>%1 Character Remaining</source>
        <translation>%1 carattere rimanente</translation>
    </message>
    <message>
        <source>%1 Characters Remaining</source>
        <translation>%1 caratteri rimanenti</translation>
    </message>
    <message>
        <source>Channel A</source>
        <translation>Canale A</translation>
    </message>
    <message>
        <source>Channel B</source>
        <translation>Canale B</translation>
    </message>
    <message>
        <source>Channel C</source>
        <translation>Canale C</translation>
    </message>
    <message>
        <source>Channel D</source>
        <translation>Canale D</translation>
    </message>
    <message>
        <source>Channel E</source>
        <translation>Canale E</translation>
    </message>
    <message>
        <source>Legacy Channel A</source>
        <translation>Canale legacy A</translation>
    </message>
    <message>
        <source>Legacy Channel B</source>
        <translation>Canale legacy B</translation>
    </message>
    <message>
        <source>You cannot assign the same channel to both switch positions on your microphone.  Please assign a unique channel to each microphone channel switch position.</source>
        <translation>Non è possibile assegnare lo stesso canale a entrambe le posizioni del selettore del microfono. Assegnare un canale diverso a ciascuna posizione del selettore.</translation>
    </message>
    <message>
        <source>A channel you have selected (Legacy A or Legacy B) will not function with the Harlune Ostra System. These channels are for use with other Harlune Systems.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation>Uno dei canali selezionati (legacy A o legacy B) non funzionerà con il sistema Harlune Ostra. Questi canali sono destinati ad altri sistemi Harlune.<byte value="xd"/><byte value="xd"/>Continuare?</translation>
    </message>
    <message>
        <source>A channel you have selected (C, D or E) will not function without the optional Ostra Channel Expansion Module installed.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation>Uno dei canali selezionati (C, D o E) non funzionerà se non è installato il modulo di espansione canali Ostra opzionale.<byte value="xd"/><byte value="xd"/>Continuare?</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versione:</translation>
    </message>
    <message>
        <source>Copyright © Harlune. All rights reserved.
This program is protected by copyright law and international treaties.</source>
        <translation>Copyright © Harlune. Tutti i diritti riservati.
Questo programma è protetto dalle leggi sul diritto d&apos;autore e dai trattati internazionali.</translation>
    </message>
    <message>
        <source>Online Help</source>
        <translation>Guida online</translation>
    </message>
    <message>
        <source>Demonstration build: sample firmware</source>
        <translation>Versione dimostrativa: firmware di esempio</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Conferma</translation>
    </message>
    <message>
        <source>Harlune Microphone Configuration - Error</source>
        <translation>Configurazione microfoni Harlune - Errore</translation>
    </message>
    <message>
        <source>An unexpected error occurred and the program cannot go on safely. A report was added to &quot;%1&quot;. Nothing has been sent anywhere.</source>
        <translation>Si è verificato un errore imprevisto e il programma non può proseguire in modo sicuro. È stato aggiunto un rapporto a &quot;%1&quot;. Non è stato inviato nulla.</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Mostra dettagli</translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation>Nascondi dettagli</translation>
    </message>
    <message>
        <source>Save Report...</source>
        <translation>Salva rapporto...</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Riavvia</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Save Error Report</source>
        <translation>Salva rapporto errori</translation>
    </message>
    <message>
        <source>The report could not be saved to &quot;%1&quot;.</source>
        <translation>Impossibile salvare il rapporto in &quot;%1&quot;.</translation>
    </message>
</context>
<context>
    <name>TAboutForm</name>
    <message>
        <source>About</source>
        <translation>Informazioni</translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Impostazioni microfoni Harlune</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;diagnostics&quot;&gt;Diagnostics&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;diagnostics&quot;&gt;Diagnostica&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Update &amp;History...</source>
        <translation>&amp;Storico aggiornamenti...</translation>
    </message>
</context>
<context>
    <name>TChangeNameForm</name>
    <message>
        <source>Change Microphone Name</source>
        <translation>Rinomina microfono</translation>
    </message>
    <message>
        <source>This name will appear on your Ostra Tower LCD for easy identification.</source>
        <translation>Questo nome appare sul display dell&apos;Ostra Tower per riconoscere il microfono.</translation>
    </message>
    <message>
        <source>Microphone Name</source>
        <translation>Nome del microfono</translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation>12 caratteri rimanenti</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Microphone &amp;Name</source>
        <translation>&amp;Nome del microfono</translation>
    </message>
    <message>
        <source>Up to 12 letters, digits, blanks and the characters - _ . , &apos; ( ) #.</source>
        <translation>Fino a 12 lettere, cifre, spazi e i caratteri - _ . , &apos; ( ) #.</translation>
    </message>
</context>
<context>
    <name>TChannelsForm</name>
    <message>
        <source>Channel Assignments</source>
        <translation>Assegnazione canali</translation>
    </message>
    <message>
        <source>Choose which channels are assigned to the microphone.

Channels C, D and E are only available on Ostra Towers with a channel expansion board installed.</source>
        <translation>Scegliere i canali assegnati al microfono.

I canali C, D ed E sono disponibili solo sulle Ostra Tower dotate di scheda di espansione canali.</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;info&quot;&gt;More information&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;info&quot;&gt;Ulteriori informazioni&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Switch Position 1</source>
        <translation>Posizione selettore 1</translation>
    </message>
    <message>
        <source>Switch Position 2</source>
        <translation>Posizione selettore 2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Switch Position &amp;1</source>
        <translation>Posizione selettore &amp;1</translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 1.</source>
        <translation>Il canale usato dal microfono con il selettore in posizione 1.</translation>
    </message>
    <message>
        <source>Switch Position &amp;2</source>
        <translation>Posizione selettore &amp;2</translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 2.</source>
        <translation>Il canale usato dal microfono con il selettore in posizione 2.</translation>
    </message>
</context>
<context>
    <name>TChannelsInfoForm</name>
    <message>
        <source>Channel Information</source>
        <translation>Informazioni sui canali</translation>
    </message>
    <message>
        <source>If you have two microphones using the same channel, neither will operate properly when used simultaneously. We recommend only modifying the microphone channel assignments when you have the channel expansion module installed. Consult your user guide for setup configuration when using three or more microphones in one room.</source>
        <translation>Se due microfoni usano lo stesso canale, nessuno dei due funzionerà correttamente quando vengono usati contemporaneamente. Si consiglia di modificare l&apos;assegnazione dei canali del microfono solo se è installato il modulo di espansione canali. Per la configurazione con tre o più microfoni nella stessa aula, consultare la guida per l&apos;utente.</translation>
    </message>
    <message>
        <source>The channel selector switch is located in the battery compartment.</source>
        <translation>Il selettore dei canali si trova nel vano batteria.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
</context>
<context>
    <name>TCrashReportForm</name>
    <message>
        <source>Error details</source>
        <translation>Dettagli errore</translation>
    </message>
</context>
<context>
    <name>TDiagnosticOptionsForm</name>
    <message>
        <source>Checks for firmware updates once a day and when a microphone is plugged in, and tells you when one is available. It never updates by itself.</source>
        <translation>Cerca aggiornamenti del firmware una volta al giorno e quando si collega un microfono, e avvisa quando ce n'è uno. Non aggiorna mai da solo.</translation>
    </message>
    <message>
        <source>Check for firmware &amp;updates while this program is closed</source>
        <translation>Cerca aggiornamenti del firmware a programma &amp;chiuso</translation>
    </message>
    <message>
        <source>Diagnostic Options</source>
        <translation>Opzioni di diagnostica</translation>
    </message>
    <message>
        <source>Save the logs, options and a description of this computer in one .zip for support; serial numbers, your user name and home folder are taken out</source>
        <translation>Salva i log, le opzioni e una descrizione di questo computer in un unico file .zip per l&apos;assistenza; numeri di serie, nome utente e cartella home vengono rimossi</translation>
    </message>
    <message>
        <source>Open log file in default editor for .log files</source>
        <translation>Apri il file di log nell&apos;editor predefinito per i file .log</translation>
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
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Save Support Bundle</source>
        <translation>Salva archivio per l&apos;assistenza</translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation>Archivio ZIP (*.zip)</translation>
    </message>
    <message>
        <source>The support bundle was saved to
%1</source>
        <translation>L&apos;archivio per l&apos;assistenza è stato salvato in
%1</translation>
    </message>
    <message>
        <source>The support bundle could not be saved to
%1

%2</source>
        <translation>Impossibile salvare l&apos;archivio per l&apos;assistenza in
%1

%2</translation>
    </message>
    <message>
        <source>Log types</source>
        <translation>Tipi di log</translation>
    </message>
    <message>
        <source>The kinds of events written to the diagnostic file.</source>
        <translation>I tipi di eventi scritti nel file di diagnostica.</translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation>Seleziona &amp;tutti</translation>
    </message>
    <message>
        <source>Save Support &amp;Bundle...</source>
        <translation>&amp;Salva archivio...</translation>
    </message>
    <message>
        <source>&amp;Diagnostic File:</source>
        <translation>File di &amp;diagnostica:</translation>
    </message>
    <message>
        <source>Diagnostic File</source>
        <translation>File di diagnostica</translation>
    </message>
    <message>
        <source>View diagnostic file</source>
        <translation>Visualizza file di diagnostica</translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdateForm</name>
    <message>
        <source>Microphone Update</source>
        <translation>Aggiornamento microfono</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>%1: %2.<byte value="xd"/>    Fix: %3.</source>
        <translation>%1: %2.<byte value="xd"/>    Soluzione: %3.</translation>
    </message>
    <message>
        <source>The microphone is not ready for an update:</source>
        <translation>Il microfono non è pronto per l&apos;aggiornamento:</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>Avanzamento aggiornamento</translation>
    </message>
    <message>
        <source>&amp;Start Update</source>
        <translation>A&amp;vvia</translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdater</name>
    <message>
        <source>Select Microphone Update File</source>
        <translation>Seleziona file di aggiornamento del microfono</translation>
    </message>
    <message>
        <source>Update File (*.uld)</source>
        <translation>File di aggiornamento (*.uld)</translation>
    </message>
</context>
<context>
    <name>TGDIpBatteryMeter</name>
    <message>
        <source>%1 %, charging</source>
        <translation>%1 %, in carica</translation>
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
        <translation>Impostazioni microfoni Harlune</translation>
    </message>
    <message>
        <source>Connect a Harlune Microphone to your computer’s USB port to change settings.</source>
        <translation>Collegare un microfono Harlune a una porta USB del computer per modificarne le impostazioni.</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microfono</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>Serial Number:</source>
        <translation>Numero di serie:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versione:</translation>
    </message>
    <message>
        <source>Battery:</source>
        <translation>Batteria:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opzioni</translation>
    </message>
    <message>
        <source>Program the operating channels for the microphone.</source>
        <translation>Programmare i canali operativi del microfono.</translation>
    </message>
    <message>
        <source>Set the microphone power to balance range and battery life.</source>
        <translation>Bilanciare la portata e l’autonomia del microfono.</translation>
    </message>
    <message>
        <source>Restore the microphone settings to factory defaults.</source>
        <translation>Ripristinare le impostazioni di fabbrica del microfono.</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aggiornamento</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Ricerca aggiornamenti...</translation>
    </message>
    <message>
        <source>Update the microphone using a file received from Harlune.</source>
        <translation>Aggiornare il microfono con un file ricevuto da Harlune.</translation>
    </message>
    <message>
        <source>Please disconnect all Harlune microphones from the computer and 
reconnect the microphone that you want to configure.</source>
        <translation>Scollegare tutti i microfoni Harlune dal computer e 
ricollegare solo il microfono da configurare.</translation>
    </message>
    <message>
        <source>Microphone update is in progress.</source>
        <translation>Aggiornamento del microfono in corso.</translation>
    </message>
    <message>
        <source>Please do not disconnect the microphone from the computer unless prompted to do so.</source>
        <translation>Non scollegare il microfono dal computer, a meno che non venga richiesto.</translation>
    </message>
    <message>
        <source>About and Help</source>
        <translation>Informazioni e guida</translation>
    </message>
    <message>
        <source>Shows the program version, the online help and the diagnostic options.</source>
        <translation>Mostra la versione del programma, la guida online e le opzioni di diagnostica.</translation>
    </message>
    <message>
        <source>About and Help (F1)</source>
        <translation>Informazioni e guida (F1)</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Reading the microphone</source>
        <translation>Lettura del microfono</translation>
    </message>
    <message>
        <source>Change name</source>
        <translation>Modifica nome</translation>
    </message>
    <message>
        <source>Give the microphone a new name.</source>
        <translation>Assegnare un nuovo nome al microfono.</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>&amp;Modifica</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Batteria</translation>
    </message>
    <message>
        <source>C&amp;hannel Assignments</source>
        <translation>Assegnazione &amp;canali</translation>
    </message>
    <message>
        <source>&amp;TalkRange</source>
        <translation>&amp;TalkRange</translation>
    </message>
    <message>
        <source>&amp;Restore Defaults...</source>
        <translation>&amp;Ripristina predefiniti...</translation>
    </message>
    <message>
        <source>Install the newest firmware from Harlune in the microphone.</source>
        <translation>Installare sul microfono il firmware Harlune più recente.</translation>
    </message>
    <message>
        <source>Update &amp;Now</source>
        <translation>A&amp;ggiorna ora</translation>
    </message>
    <message>
        <source>Update From &amp;File</source>
        <translation>Aggiorna da &amp;file</translation>
    </message>
    <message>
        <source>Microphone Settings</source>
        <translation>Impostazioni del microfono</translation>
    </message>
</context>
<context>
    <name>TTalkRangeForm</name>
    <message>
        <source>TalkRange - Microphone Power Adjustment</source>
        <translation>TalkRange - Regolazione potenza microfono</translation>
    </message>
    <message>
        <source>Talk longer</source>
        <translation>Più autonomia</translation>
    </message>
    <message>
        <source>Talk from farther away</source>
        <translation>Più portata</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>TalkRange level</source>
        <translation>Livello TalkRange</translation>
    </message>
    <message>
        <source>Lower levels let the microphone talk longer, higher levels let it be heard from farther away.</source>
        <translation>I livelli bassi prolungano l&apos;autonomia del microfono, quelli alti permettono di sentirlo da più lontano.</translation>
    </message>
</context>
<context>
    <name>TUpdateHistoryForm</name>
    <message>
        <source>Export CSV...</source>
        <translation>Esporta CSV...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Update History</source>
        <translation>Storico aggiornamenti</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Inizio</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>Numero di serie</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Prodotto</translation>
    </message>
    <message>
        <source>Version Before</source>
        <translation>Versione precedente</translation>
    </message>
    <message>
        <source>Version After</source>
        <translation>Versione successiva</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Risultato</translation>
    </message>
    <message>
        <source>Bytes Sent</source>
        <translation>Byte inviati</translation>
    </message>
    <message>
        <source>Duration (s)</source>
        <translation>Durata (s)</translation>
    </message>
    <message>
        <source>Session State</source>
        <translation>Stato sessione</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Messaggio</translation>
    </message>
    <message>
        <source>Settings Restored</source>
        <translation>Impostazioni ripristinate</translation>
    </message>
    <message>
        <source>File SHA-256</source>
        <translation>SHA-256 del file</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Numero di serie</translation>
    </message>
    <message>
        <source>&amp;Filter by serial number:</source>
        <translation>&amp;Filtra per numero di serie:</translation>
    </message>
    <message>
        <source>Export Update History</source>
        <translation>Esporta storico aggiornamenti</translation>
    </message>
    <message>
        <source>CSV File (*.csv)</source>
        <translation>File CSV (*.csv)</translation>
    </message>
    <message>
        <source>The update history could not be saved to &quot;%1&quot;: %2</source>
        <translation>Impossibile salvare lo storico aggiornamenti in &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Update attempts</source>
        <translation>Tentativi di aggiornamento</translation>
    </message>
    <message>
        <source>Succeeded</source>
        <translation>Riuscito</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Non riuscito</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Interrotto</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>In corso</translation>
    </message>
    <message>
        <source>Teacher microphone</source>
        <translation>Microfono dell&apos;insegnante</translation>
    </message>
    <message>
        <source>Student microphone</source>
        <translation>Microfono dello studente</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Inattiva</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>In attesa</translation>
    </message>
    <message>
        <source>Transferring</source>
        <translation>Trasferimento</translation>
    </message>
    <message>
        <source>Error %1</source>
        <translation>Errore %1</translation>
    </message>
    <message>
        <source>No update has been recorded yet.</source>
        <translation>Non è stato ancora registrato alcun aggiornamento.</translation>
    </message>
    <message>
        <source>The update history cannot be read: %1</source>
        <translation>Impossibile leggere la cronologia degli aggiornamenti: %1</translation>
    </message>
</context>
<context>
    <name>UpdateReadiness</name>
    <message>
        <source>Access to the device</source>
        <translation>Accesso al dispositivo</translation>
    </message>
    <message>
        <source>%1 can be read and written</source>
        <translation>%1 è accessibile in lettura e scrittura</translation>
    </message>
    <message>
        <source>%1 cannot be read and written by this user</source>
        <translation>%1 non è accessibile in lettura e scrittura per questo utente</translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules), log in at the computer itself, then unplug and plug in the microphone</source>
        <translation>installare la regola di dispositivo del pacchetto (70-padmist.rules), accedere direttamente dal computer (non da remoto), quindi scollegare e ricollegare il microfono</translation>
    </message>
    <message>
        <source>Port free</source>
        <translation>Porta libera</translation>
    </message>
    <message>
        <source>a program</source>
        <translation>un programma</translation>
    </message>
    <message>
        <source>no other program has the port open</source>
        <translation>nessun altro programma ha aperto la porta</translation>
    </message>
    <message>
        <source>in use by %1</source>
        <translation>in uso da parte di %1</translation>
    </message>
    <message>
        <source>close that program (or end that process), then try again</source>
        <translation>chiudere il programma (o terminare il processo), quindi riprovare</translation>
    </message>
    <message>
        <source>ModemManager</source>
        <translation>ModemManager</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>non in esecuzione</translation>
    </message>
    <message>
        <source>running, ignores this microphone</source>
        <translation>in esecuzione, ignora questo microfono</translation>
    </message>
    <message>
        <source>running; a simulated microphone is not probed</source>
        <translation>in esecuzione; un microfono simulato non viene interrogato</translation>
    </message>
    <message>
        <source>running, and it may probe the microphone during the update</source>
        <translation>in esecuzione, potrebbe interrogare il microfono durante l&apos;aggiornamento</translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules, which tells ModemManager to ignore the microphone) and replug the microphone, or stop ModemManager: sudo systemctl stop ModemManager</source>
        <translation>installare la regola di dispositivo del pacchetto (70-padmist.rules, che indica a ModemManager di ignorare il microfono) e ricollegare il microfono, oppure arrestare ModemManager: sudo systemctl stop ModemManager</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Batteria</translation>
    </message>
    <message>
        <source>a microphone that needs an update cannot tell</source>
        <translation>un microfono che deve essere aggiornato non può indicarlo</translation>
    </message>
    <message>
        <source>not reported</source>
        <translation>non comunicato</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>%1 %, less than %2 %</source>
        <translation>%1 %, meno del %2 %</translation>
    </message>
    <message>
        <source>leave the microphone connected to charge until it shows at least %1 %</source>
        <translation>lasciare il microfono collegato in carica finché non indica almeno il %1 %</translation>
    </message>
    <message>
        <source>Free space</source>
        <translation>Spazio libero</translation>
    </message>
    <message>
        <source>the data folder&apos;s disk cannot be asked</source>
        <translation>impossibile interrogare il disco della cartella dati</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 free</source>
        <translation>%1 liberi</translation>
    </message>
    <message>
        <source>%1 free in %2, %3 needed</source>
        <translation>%1 liberi in %2, %3 necessari</translation>
    </message>
    <message>
        <source>free at least %1 on that disk</source>
        <translation>liberare almeno %1 su quel disco</translation>
    </message>
    <message>
        <source>Firmware file</source>
        <translation>File firmware</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 non esiste</translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld)</source>
        <translation>scegliere un file firmware Harlune (*.uld)</translation>
    </message>
    <message>
        <source>%1 is not a valid Harlune microphone firmware file</source>
        <translation>%1 non è un file firmware valido per microfoni Harlune</translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld) as the update service or Harlune gave it</source>
        <translation>scegliere un file firmware Harlune (*.uld) così come fornito dal servizio di aggiornamento o da Harlune</translation>
    </message>
    <message>
        <source>%1 is a sample file for demonstrations</source>
        <translation>%1 è un file di esempio per dimostrazioni</translation>
    </message>
    <message>
        <source>install the package built with Harlune&apos;s firmware files, or choose a real firmware file</source>
        <translation>installare il pacchetto compilato con i file firmware Harlune, oppure scegliere un file firmware reale</translation>
    </message>
</context>
<context>
    <name>Notifications</name>
    <message>
        <source>the microphone</source>
        <translation>il microfono</translation>
    </message>
    <message>
        <source>A firmware update is available for %1</source>
        <translation>È disponibile un aggiornamento del firmware per %1</translation>
    </message>
    <message>
        <source>Version %1 is ready to install; the microphone has %2.</source>
        <translation>La versione %1 è pronta per l'installazione; il microfono ha la %2.</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Aggiorna ora</translation>
    </message>
    <message>
        <source>Open Harlune Microphone Configuration to update it.</source>
        <translation>Apri la configurazione dei microfoni Harlune per aggiornarlo.</translation>
    </message>
    <message>
        <source>Update finished</source>
        <translation>Aggiornamento completato</translation>
    </message>
    <message>
        <source>The firmware of %1 was updated.</source>
        <translation>Il firmware di %1 è stato aggiornato.</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Aggiornamento non riuscito</translation>
    </message>
    <message>
        <source>The firmware of %1 was not updated.</source>
        <translation>Il firmware di %1 non è stato aggiornato.</translation>
    </message>
    <message>
        <source>systemctl was not found: this computer does not run systemd for its users.</source>
        <translation>systemctl non trovato: questo computer non esegue systemd per i suoi utenti.</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>Impossibile avviare %1: %2</translation>
    </message>
    <message>
        <source>systemctl gave no answer within %1 seconds.</source>
        <translation>systemctl non ha risposto entro %1 secondi.</translation>
    </message>
    <message>
        <source>systemctl ended abnormally.</source>
        <translation>systemctl è terminato in modo anomalo.</translation>
    </message>
    <message>
        <source>The update check for a closed program is not installed: it comes with the package.</source>
        <translation>La ricerca di aggiornamenti a programma chiuso non è installata: è inclusa nel pacchetto.</translation>
    </message>
    <message>
        <source>systemctl --user is-enabled failed: %1</source>
        <translation>systemctl --user is-enabled non è riuscito: %1</translation>
    </message>
    <message>
        <source>systemctl ended with status %1.</source>
        <translation>systemctl è terminato con lo stato %1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; failed:
%2</source>
        <translation>«%1» non è riuscito:
%2</translation>
    </message>
</context>
</TS>
