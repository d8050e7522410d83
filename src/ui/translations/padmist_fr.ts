<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>LogTypes</name>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Mise à jour du micrologiciel</translation>
    </message>
    <message>
        <source>Firmware Update HTTP Session</source>
        <translation>Session HTTP de mise à jour du micrologiciel</translation>
    </message>
    <message>
        <source>USB Serial Device Connected</source>
        <translation>Périphérique série USB connecté</translation>
    </message>
    <message>
        <source>USB Serial Device Removed</source>
        <translation>Périphérique série USB retiré</translation>
    </message>
    <message>
        <source>USB Device Manager</source>
        <translation>Gestionnaire de périphériques USB</translation>
    </message>
    <message>
        <source>Serial Communications</source>
        <translation>Communications série</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Ready to update your microphone. <byte value="xd"/>
<byte value="xd"/>
Click Start Update to begin.</source>
        <translation>Prêt pour la mise à jour. <byte value="xd"/>
<byte value="xd"/>
Cliquez sur Démarrer.</translation>
    </message>
    <message>
        <source>Disconnect the microphone from the computer, then reconnect the microphone to continue the update.</source>
        <translation>Déconnectez le microphone de l&apos;ordinateur, puis reconnectez-le pour poursuivre la mise à jour.</translation>
    </message>
    <message>
        <source>Update in progress, please wait...<byte value="xd"/><byte value="xd"/>Do not disconnect the microphone.</source>
        <translation>Mise à jour en cours, veuillez patienter...<byte value="xd"/><byte value="xd"/>Ne déconnectez pas le microphone.</translation>
    </message>
    <message>
        <source>The update could not be completed because the update file could not by accessed.</source>
        <translation>La mise à jour n&apos;a pas pu être effectuée, car le fichier de mise à jour est inaccessible.</translation>
    </message>
    <message>
        <source>An error occurred and the update could not be completed.</source>
        <translation>Une erreur s&apos;est produite et la mise à jour n&apos;a pas pu être effectuée.</translation>
    </message>
    <message>
        <source>The update could not be completed because contact with the microphone has been lost. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation>La mise à jour n&apos;a pas pu être effectuée, car la communication avec le microphone a été perdue. Connectez le microphone à l&apos;ordinateur avec le câble USB et relancez la mise à jour.</translation>
    </message>
    <message>
        <source>The microphone already has firmware %1, the version of the update file.</source>
        <translation>Le microphone a déjà le micrologiciel %1, la version du fichier de mise à jour.</translation>
    </message>
    <message>
        <source>The microphone has firmware %1, newer than %2 of the update file.</source>
        <translation>Le microphone a le micrologiciel %1, plus récent que la version %2 du fichier de mise à jour.</translation>
    </message>
    <message>
        <source>Install it anyway?</source>
        <translation>L&apos;installer quand même&#xa0;?</translation>
    </message>
    <message>
        <source>The update could not be completed because the update command could not be sent to the device.</source>
        <translation>La mise à jour n&apos;a pas pu être effectuée, car la commande de mise à jour n&apos;a pas pu être envoyée au périphérique.</translation>
    </message>
    <message>
        <source>An error occurred and the microphone could not be updated.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation>Une erreur s&apos;est produite et le microphone n&apos;a pas pu être mis à jour.<byte value="xd"/><byte value="xd"/>Fermez ce message, déconnectez puis reconnectez le microphone, et réessayez.</translation>
    </message>
    <message>
        <source>The update could not be completed. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation>La mise à jour n&apos;a pas pu être effectuée. Connectez le microphone à l&apos;ordinateur avec le câble USB et relancez la mise à jour.</translation>
    </message>
    <message>
        <source>The microphone update failed.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation>La mise à jour du microphone a échoué.<byte value="xd"/><byte value="xd"/>Fermez ce message, déconnectez puis reconnectez le microphone, et réessayez.</translation>
    </message>
    <message>
        <source>The microphone has been successfully updated.</source>
        <translation>Le microphone a bien été mis à jour.</translation>
    </message>
    <message>
        <source>The update did not take: the microphone came back with firmware %1, not %2 of the update file.</source>
        <translation>La mise à jour n&apos;a pas pris&#xa0;: le microphone est revenu avec le micrologiciel %1, et non %2 du fichier de mise à jour.</translation>
    </message>
    <message>
        <source>The update did not take: the microphone still needs an update.</source>
        <translation>La mise à jour n&apos;a pas pris&#xa0;: le microphone doit toujours être mis à jour.</translation>
    </message>
    <message>
        <source>The microphone did not answer after the update, so the update could not be confirmed.</source>
        <translation>Le microphone n&apos;a pas répondu après la mise à jour&#xa0;; la mise à jour n&apos;a donc pas pu être confirmée.</translation>
    </message>
    <message>
        <source>The file you selected is not a valid Harlune microphone firmware file.</source>
        <translation>Le fichier sélectionné n&apos;est pas un fichier de micrologiciel valide pour microphone Harlune.</translation>
    </message>
    <message>
        <source>This is a sample firmware file for demonstrations. It cannot be flashed into a real microphone.</source>
        <translation>Ce fichier est un exemple de micrologiciel destiné aux démonstrations. Il ne peut pas être installé sur un vrai microphone.</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>Initialisation...</translation>
    </message>
    <message>
        <source>Waiting for microphone...</source>
        <translation>En attente du microphone...</translation>
    </message>
    <message>
        <source>Waiting for request...</source>
        <translation>En attente de la demande...</translation>
    </message>
    <message>
        <source>Transferring...</source>
        <translation>Transfert en cours...</translation>
    </message>
    <message>
        <source>The update could not be completed.  Please contact customer care for assistance.</source>
        <translation>La mise à jour n&apos;a pas pu être effectuée. Veuillez contacter le service client pour obtenir de l&apos;aide.</translation>
    </message>
    <message>
        <source>The connected microphone needs to be updated to operate correctly. Click OK to start the update.</source>
        <translation>Le microphone connecté doit être mis à jour pour fonctionner correctement. Cliquez sur OK pour lancer la mise à jour.</translation>
    </message>
    <message>
        <source>The base update file is missing. Please reinstall this application to restore the missing file.</source>
        <translation>Le fichier de mise à jour de base est introuvable. Réinstallez cette application pour restaurer le fichier manquant.</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Recherche de mise à jour...</translation>
    </message>
    <message>
        <source>An update for the microphone is available.</source>
        <translation>Une mise à jour est disponible pour le microphone.</translation>
    </message>
    <message>
        <source>No update is available.</source>
        <translation>Aucune mise à jour disponible.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmation</translation>
    </message>
</context>
<context>
    <name>ResourceStrings</name>
    <message>
        <source>Harlune Microphone Configuration</source>
        <translation>Configuration des microphones Harlune</translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Paramètres des microphones Harlune</translation>
    </message>
    <message>
        <source>Multiple microphones are connected to your computer and/or Ostra Tower that is connected to your computer.</source>
        <translation>Plusieurs microphones sont connectés à l&apos;ordinateur et/ou à l&apos;Ostra Tower reliée à l&apos;ordinateur.</translation>
    </message>
    <message>
        <source>There was an error communicating with the Harlune microphone.</source>
        <translation>Une erreur s&apos;est produite lors de la communication avec le microphone Harlune.</translation>
    </message>
    <message>
        <source>No access to the port %1: install the program&apos;s package, whose device rule gives you the microphone&apos;s port, then unplug the microphone and plug it in again.</source>
        <translation>Pas d&apos;accès au port %1&#xa0;: installez le paquet du programme, dont la règle de périphérique vous donne accès au port du microphone, puis débranchez et rebranchez le microphone.</translation>
    </message>
    <message>
        <source>The port %1 is in use by %2: close that program, then unplug the microphone and plug it in again.</source>
        <translation>Le port %1 est utilisé par %2&#xa0;: fermez ce programme, puis débranchez et rebranchez le microphone.</translation>
    </message>
    <message>
        <source>The port %1 is in use by another program: close it, then unplug the microphone and plug it in again.</source>
        <translation>Le port %1 est utilisé par un autre programme&#xa0;: fermez-le, puis débranchez et rebranchez le microphone.</translation>
    </message>
    <message>
        <source>The port %1 is in use (updating) by %2: wait until the update has finished; the microphone then comes back by itself.</source>
        <translation>Le port %1 est utilisé par %2 (mise à jour en cours)&#xa0;: attendez la fin de la mise à jour&#xa0;; le microphone réapparaît ensuite de lui-même.</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Recherche de mise à jour...</translation>
    </message>
    <message>
        <source>% charge</source>
        <translation>&#xa0;% de charge</translation>
    </message>
    <message>
        <source>Disconnect the microphone and reconnect to try again. If the problem persists please contact Harlune Customer Care.</source>
        <translation>Déconnectez puis reconnectez le microphone pour réessayer. Si le problème persiste, contactez le service client Harlune.</translation>
    </message>
    <message>
        <source>The new name could not be saved to the microphone.</source>
        <translation>Le nouveau nom n&apos;a pas pu être enregistré dans le microphone.</translation>
    </message>
    <message>
        <source>The TalkRange setting could not be saved to the microphone.</source>
        <translation>Le paramètre TalkRange n&apos;a pas pu être enregistré dans le microphone.</translation>
    </message>
    <message>
        <source>The channel settings could not be saved to the microphone.</source>
        <translation>Les paramètres des canaux n&apos;ont pas pu être enregistrés dans le microphone.</translation>
    </message>
    <message>
        <source>The microphone settings could not be restored to their defaults.</source>
        <translation>Les paramètres par défaut du microphone n&apos;ont pas pu être rétablis.</translation>
    </message>
    <message>
        <source>Communications with the microphone could not be established.</source>
        <translation>Impossible d&apos;établir la communication avec le microphone.</translation>
    </message>
    <message>
        <source>This will restore the following settings to their factory defaults:<byte value="xd"/><byte value="xd"/>    Microphone Name<byte value="xd"/>    Channel Assignments<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>Are you sure you want to proceed?</source>
        <translation>Les paramètres suivants vont être rétablis à leurs valeurs d&apos;usine&#xa0;:<byte value="xd"/><byte value="xd"/>    Nom du microphone<byte value="xd"/>    Affectation des canaux<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>Voulez-vous vraiment continuer&#xa0;?</translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation>12 caractères restants</translation>
    </message>
    <message>
        <source>%1 Character Remaining</source>
        <translation>%1 caractère restant</translation>
    </message>
    <message>
        <source>%1 Characters Remaining</source>
        <translation>%1 caractères restants</translation>
    </message>
    <message>
        <source>Channel A</source>
        <translation>Canal A</translation>
    </message>
    <message>
        <source>Channel B</source>
        <translation>Canal B</translation>
    </message>
    <message>
        <source>Channel C</source>
        <translation>Canal C</translation>
    </message>
    <message>
        <source>Channel D</source>
        <translation>Canal D</translation>
    </message>
    <message>
        <source>Channel E</source>
        <translation>Canal E</translation>
    </message>
    <message>
        <source>Legacy Channel A</source>
        <translation>Ancien canal A</translation>
    </message>
    <message>
        <source>Legacy Channel B</source>
        <translation>Ancien canal B</translation>
    </message>
    <message>
        <source>You cannot assign the same channel to both switch positions on your microphone.  Please assign a unique channel to each microphone channel switch position.</source>
        <translation>Vous ne pouvez pas affecter le même canal aux deux positions du sélecteur du microphone. Affectez un canal différent à chaque position du sélecteur.</translation>
    </message>
    <message>
        <source>A channel you have selected (Legacy A or Legacy B) will not function with the Harlune Ostra System. These channels are for use with other Harlune Systems.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation>Un canal sélectionné (ancien canal A ou ancien canal B) ne fonctionnera pas avec le système Harlune Ostra. Ces canaux sont destinés à d&apos;autres systèmes Harlune.<byte value="xd"/><byte value="xd"/>Voulez-vous continuer&#xa0;?</translation>
    </message>
    <message>
        <source>A channel you have selected (C, D or E) will not function without the optional Ostra Channel Expansion Module installed.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation>Un canal sélectionné (C, D ou E) ne fonctionnera pas sans le module d&apos;extension de canaux Ostra (en option).<byte value="xd"/><byte value="xd"/>Voulez-vous continuer&#xa0;?</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version&#xa0;:</translation>
    </message>
    <message>
        <source>Copyright © Harlune. All rights reserved.
This program is protected by copyright law and international treaties.</source>
        <translation>Copyright © Harlune. Tous droits réservés.
Ce programme est protégé par les lois sur le droit d&apos;auteur et les traités internationaux.</translation>
    </message>
    <message>
        <source>Online Help</source>
        <translation>Aide en ligne</translation>
    </message>
    <message>
        <source>Demonstration build: sample firmware</source>
        <translation>Version de démonstration&#xa0;: micrologiciel d&apos;exemple</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Harlune Microphone Configuration - Error</source>
        <translation>Configuration des microphones Harlune - Erreur</translation>
    </message>
    <message>
        <source>An unexpected error occurred and the program cannot go on safely. A report was added to &quot;%1&quot;. Nothing has been sent anywhere.</source>
        <translation>Une erreur inattendue s&apos;est produite et le programme ne peut pas continuer en toute sécurité. Un rapport a été ajouté à «&#xa0;%1&#xa0;». Aucune donnée n&apos;a été envoyée.</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Afficher les détails</translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation>Masquer les détails</translation>
    </message>
    <message>
        <source>Save Report...</source>
        <translation>Enregistrer le rapport...</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Redémarrer</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Save Error Report</source>
        <translation>Enregistrer le rapport d&apos;erreur</translation>
    </message>
    <message>
        <source>The report could not be saved to &quot;%1&quot;.</source>
        <translation>Le rapport n&apos;a pas pu être enregistré dans «&#xa0;%1&#xa0;».</translation>
    </message>
</context>
<context>
    <name>TAboutForm</name>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Paramètres des microphones Harlune</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;diagnostics&quot;&gt;Diagnostics&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;diagnostics&quot;&gt;Diagnostic&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Update &amp;History...</source>
        <translation>&amp;Historique des mises à jour...</translation>
    </message>
</context>
<context>
    <name>TChangeNameForm</name>
    <message>
        <source>Change Microphone Name</source>
        <translation>Renommer le microphone</translation>
    </message>
    <message>
        <source>This name will appear on your Ostra Tower LCD for easy identification.</source>
        <translation>Ce nom s&apos;affichera sur l&apos;écran LCD de l&apos;Ostra Tower pour identifier facilement le microphone.</translation>
    </message>
    <message>
        <source>Microphone Name</source>
        <translation>Nom du microphone</translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation>12 caractères restants</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Microphone &amp;Name</source>
        <translation>&amp;Nom du microphone</translation>
    </message>
    <message>
        <source>Up to 12 letters, digits, blanks and the characters - _ . , &apos; ( ) #.</source>
        <translation>Jusqu&apos;à 12 lettres, chiffres, espaces et les caractères - _ . , &apos; ( ) #.</translation>
    </message>
</context>
<context>
    <name>TChannelsForm</name>
    <message>
        <source>Channel Assignments</source>
        <translation>Affectation des canaux</translation>
    </message>
    <message>
        <source>Choose which channels are assigned to the microphone.

Channels C, D and E are only available on Ostra Towers with a channel expansion board installed.</source>
        <translation>Choisissez les canaux affectés au microphone.

Les canaux C, D et E ne sont disponibles que sur les Ostra Tower équipées d&apos;une carte d&apos;extension de canaux.</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;info&quot;&gt;More information&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;info&quot;&gt;Plus d&apos;informations&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Switch Position 1</source>
        <translation>Position 1 du sélecteur</translation>
    </message>
    <message>
        <source>Switch Position 2</source>
        <translation>Position 2 du sélecteur</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Switch Position &amp;1</source>
        <translation>Position &amp;1 du sélecteur</translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 1.</source>
        <translation>Canal utilisé par le microphone lorsque son sélecteur est en position 1.</translation>
    </message>
    <message>
        <source>Switch Position &amp;2</source>
        <translation>Position &amp;2 du sélecteur</translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 2.</source>
        <translation>Canal utilisé par le microphone lorsque son sélecteur est en position 2.</translation>
    </message>
</context>
<context>
    <name>TChannelsInfoForm</name>
    <message>
        <source>Channel Information</source>
        <translation>Informations sur les canaux</translation>
    </message>
    <message>
        <source>If you have two microphones using the same channel, neither will operate properly when used simultaneously. We recommend only modifying the microphone channel assignments when you have the channel expansion module installed. Consult your user guide for setup configuration when using three or more microphones in one room.</source>
        <translation>Si deux microphones utilisent le même canal, aucun des deux ne fonctionnera correctement lorsqu&apos;ils sont utilisés simultanément. Nous vous recommandons de ne modifier l&apos;affectation des canaux du microphone que si le module d&apos;extension de canaux est installé. Pour utiliser trois microphones ou plus dans une même salle, consultez le guide de l&apos;utilisateur.</translation>
    </message>
    <message>
        <source>The channel selector switch is located in the battery compartment.</source>
        <translation>Le sélecteur de canal se trouve dans le compartiment de la batterie.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
</context>
<context>
    <name>TCrashReportForm</name>
    <message>
        <source>Error details</source>
        <translation>Détails de l&apos;erreur</translation>
    </message>
</context>
<context>
    <name>TDiagnosticOptionsForm</name>
    <message>
        <source>Checks for firmware updates once a day and when a microphone is plugged in, and tells you when one is available. It never updates by itself.</source>
        <translation>Recherche les mises à jour du micrologiciel une fois par jour et au branchement d'un microphone, et vous prévient quand il y en a une. Ne met jamais à jour de lui-même.</translation>
    </message>
    <message>
        <source>Check for firmware &amp;updates while this program is closed</source>
        <translation>Rechercher les mises à jour du micrologiciel programme &amp;fermé</translation>
    </message>
    <message>
        <source>Diagnostic Options</source>
        <translation>Options de diagnostic</translation>
    </message>
    <message>
        <source>Save the logs, options and a description of this computer in one .zip for support; serial numbers, your user name and home folder are taken out</source>
        <translation>Enregistre les journaux, les options et une description de cet ordinateur dans un fichier .zip destiné à l&apos;assistance&#xa0;; les numéros de série, votre nom d&apos;utilisateur et votre dossier personnel en sont retirés</translation>
    </message>
    <message>
        <source>Open log file in default editor for .log files</source>
        <translation>Ouvrir le fichier journal dans l&apos;éditeur par défaut des fichiers .log</translation>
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
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Save Support Bundle</source>
        <translation>Enregistrer l&apos;archive d&apos;assistance</translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation>Archive ZIP (*.zip)</translation>
    </message>
    <message>
        <source>The support bundle was saved to
%1</source>
        <translation>L&apos;archive d&apos;assistance a été enregistrée dans
%1</translation>
    </message>
    <message>
        <source>The support bundle could not be saved to
%1

%2</source>
        <translation>L&apos;archive d&apos;assistance n&apos;a pas pu être enregistrée dans
%1

%2</translation>
    </message>
    <message>
        <source>Log types</source>
        <translation>Types de journaux</translation>
    </message>
    <message>
        <source>The kinds of events written to the diagnostic file.</source>
        <translation>Types d&apos;événements consignés dans le fichier de diagnostic.</translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation>&amp;Tout cocher</translation>
    </message>
    <message>
        <source>Save Support &amp;Bundle...</source>
        <translation>&amp;Enregistrer l&apos;archive...</translation>
    </message>
    <message>
        <source>&amp;Diagnostic File:</source>
        <translation>Fichier de &amp;diagnostic&#xa0;:</translation>
    </message>
    <message>
        <source>Diagnostic File</source>
        <translation>Fichier de diagnostic</translation>
    </message>
    <message>
        <source>View diagnostic file</source>
        <translation>Afficher le fichier de diagnostic</translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdateForm</name>
    <message>
        <source>Microphone Update</source>
        <translation>Mise à jour du microphone</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>%1: %2.<byte value="xd"/>    Fix: %3.</source>
        <translation>%1&#xa0;: %2.<byte value="xd"/>    Solution&#xa0;: %3.</translation>
    </message>
    <message>
        <source>The microphone is not ready for an update:</source>
        <translation>Le microphone n&apos;est pas prêt pour une mise à jour&#xa0;:</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>Progression de la mise à jour</translation>
    </message>
    <message>
        <source>&amp;Start Update</source>
        <translation>&amp;Démarrer</translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdater</name>
    <message>
        <source>Select Microphone Update File</source>
        <translation>Sélectionner le fichier de mise à jour du microphone</translation>
    </message>
    <message>
        <source>Update File (*.uld)</source>
        <translation>Fichier de mise à jour (*.uld)</translation>
    </message>
</context>
<context>
    <name>TGDIpBatteryMeter</name>
    <message>
        <source>%1 %, charging</source>
        <translation>%1&#xa0;%, en charge</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1&#xa0;%</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Paramètres des microphones Harlune</translation>
    </message>
    <message>
        <source>Connect a Harlune Microphone to your computer’s USB port to change settings.</source>
        <translation>Connectez un microphone Harlune à un port USB de l&apos;ordinateur pour modifier ses paramètres.</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom&#xa0;:</translation>
    </message>
    <message>
        <source>Serial Number:</source>
        <translation>Numéro de série&#xa0;:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version&#xa0;:</translation>
    </message>
    <message>
        <source>Battery:</source>
        <translation>Batterie&#xa0;:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Program the operating channels for the microphone.</source>
        <translation>Programmer les canaux de fonctionnement du microphone.</translation>
    </message>
    <message>
        <source>Set the microphone power to balance range and battery life.</source>
        <translation>Équilibrer la portée et l&apos;autonomie du microphone.</translation>
    </message>
    <message>
        <source>Restore the microphone settings to factory defaults.</source>
        <translation>Rétablir les paramètres d&apos;usine du microphone.</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mise à jour</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Recherche de mise à jour...</translation>
    </message>
    <message>
        <source>Update the microphone using a file received from Harlune.</source>
        <translation>Mettre à jour le microphone à l&apos;aide d&apos;un fichier fourni par Harlune.</translation>
    </message>
    <message>
        <source>Please disconnect all Harlune microphones from the computer and 
reconnect the microphone that you want to configure.</source>
        <translation>Déconnectez tous les microphones Harlune de l&apos;ordinateur et 
reconnectez uniquement celui que vous souhaitez configurer.</translation>
    </message>
    <message>
        <source>Microphone update is in progress.</source>
        <translation>Mise à jour du microphone en cours.</translation>
    </message>
    <message>
        <source>Please do not disconnect the microphone from the computer unless prompted to do so.</source>
        <translation>Ne déconnectez pas le microphone de l&apos;ordinateur, sauf si vous y êtes invité.</translation>
    </message>
    <message>
        <source>About and Help</source>
        <translation>À propos et aide</translation>
    </message>
    <message>
        <source>Shows the program version, the online help and the diagnostic options.</source>
        <translation>Affiche la version du programme, l&apos;aide en ligne et les options de diagnostic.</translation>
    </message>
    <message>
        <source>About and Help (F1)</source>
        <translation>À propos et aide (F1)</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Reading the microphone</source>
        <translation>Lecture du microphone</translation>
    </message>
    <message>
        <source>Change name</source>
        <translation>Modifier le nom</translation>
    </message>
    <message>
        <source>Give the microphone a new name.</source>
        <translation>Donner un nouveau nom au microphone.</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>&amp;Modifier</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Batterie</translation>
    </message>
    <message>
        <source>C&amp;hannel Assignments</source>
        <translation>Affectation des &amp;canaux</translation>
    </message>
    <message>
        <source>&amp;TalkRange</source>
        <translation>&amp;TalkRange</translation>
    </message>
    <message>
        <source>&amp;Restore Defaults...</source>
        <translation>&amp;Réinitialiser...</translation>
    </message>
    <message>
        <source>Install the newest firmware from Harlune in the microphone.</source>
        <translation>Installer le dernier micrologiciel Harlune sur le microphone.</translation>
    </message>
    <message>
        <source>Update &amp;Now</source>
        <translation>Mettre à &amp;jour</translation>
    </message>
    <message>
        <source>Update From &amp;File</source>
        <translation>Mettre à jour depuis un &amp;fichier</translation>
    </message>
    <message>
        <source>Microphone Settings</source>
        <translation>Paramètres du microphone</translation>
    </message>
</context>
<context>
    <name>TTalkRangeForm</name>
    <message>
        <source>TalkRange - Microphone Power Adjustment</source>
        <translation>TalkRange - Réglage de la puissance du microphone</translation>
    </message>
    <message>
        <source>Talk longer</source>
        <translation>Plus d&apos;autonomie</translation>
    </message>
    <message>
        <source>Talk from farther away</source>
        <translation>Plus de portée</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>TalkRange level</source>
        <translation>Niveau TalkRange</translation>
    </message>
    <message>
        <source>Lower levels let the microphone talk longer, higher levels let it be heard from farther away.</source>
        <translation>Les niveaux bas prolongent l&apos;autonomie du microphone&#xa0;; les niveaux élevés permettent de l&apos;entendre de plus loin.</translation>
    </message>
</context>
<context>
    <name>TUpdateHistoryForm</name>
    <message>
        <source>Export CSV...</source>
        <translation>Exporter en CSV...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Update History</source>
        <translation>Historique des mises à jour</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Début</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>Numéro de série</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Produit</translation>
    </message>
    <message>
        <source>Version Before</source>
        <translation>Version avant</translation>
    </message>
    <message>
        <source>Version After</source>
        <translation>Version après</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Résultat</translation>
    </message>
    <message>
        <source>Bytes Sent</source>
        <translation>Octets envoyés</translation>
    </message>
    <message>
        <source>Duration (s)</source>
        <translation>Durée (s)</translation>
    </message>
    <message>
        <source>Session State</source>
        <translation>État de la session</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Settings Restored</source>
        <translation>Paramètres rétablis</translation>
    </message>
    <message>
        <source>File SHA-256</source>
        <translation>SHA-256 du fichier</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Numéro de série</translation>
    </message>
    <message>
        <source>&amp;Filter by serial number:</source>
        <translation>Filtrer par numéro de &amp;série&#xa0;:</translation>
    </message>
    <message>
        <source>Export Update History</source>
        <translation>Exporter l&apos;historique des mises à jour</translation>
    </message>
    <message>
        <source>CSV File (*.csv)</source>
        <translation>Fichier CSV (*.csv)</translation>
    </message>
    <message>
        <source>The update history could not be saved to &quot;%1&quot;: %2</source>
        <translation>L&apos;historique des mises à jour n&apos;a pas pu être enregistré dans «&#xa0;%1&#xa0;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>Update attempts</source>
        <translation>Tentatives de mise à jour</translation>
    </message>
    <message>
        <source>Succeeded</source>
        <translation>Réussie</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Échouée</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Interrompue</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En cours</translation>
    </message>
    <message>
        <source>Teacher microphone</source>
        <translation>Microphone enseignant</translation>
    </message>
    <message>
        <source>Student microphone</source>
        <translation>Microphone élève</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Inactive</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>En attente</translation>
    </message>
    <message>
        <source>Transferring</source>
        <translation>Transfert</translation>
    </message>
    <message>
        <source>Error %1</source>
        <translation>Erreur %1</translation>
    </message>
    <message>
        <source>No update has been recorded yet.</source>
        <translation>Aucune mise à jour n&apos;a encore été enregistrée.</translation>
    </message>
    <message>
        <source>The update history cannot be read: %1</source>
        <translation>L&apos;historique des mises à jour ne peut pas être lu&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>UpdateReadiness</name>
    <message>
        <source>Access to the device</source>
        <translation>Accès au périphérique</translation>
    </message>
    <message>
        <source>%1 can be read and written</source>
        <translation>%1 est accessible en lecture et en écriture</translation>
    </message>
    <message>
        <source>%1 cannot be read and written by this user</source>
        <translation>%1 n&apos;est pas accessible en lecture et en écriture pour cet utilisateur</translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules), log in at the computer itself, then unplug and plug in the microphone</source>
        <translation>installez la règle de périphérique du paquet (70-padmist.rules), ouvrez une session directement sur l&apos;ordinateur (pas à distance), puis débranchez et rebranchez le microphone</translation>
    </message>
    <message>
        <source>Port free</source>
        <translation>Port libre</translation>
    </message>
    <message>
        <source>a program</source>
        <translation>un programme</translation>
    </message>
    <message>
        <source>no other program has the port open</source>
        <translation>aucun autre programme n&apos;utilise le port</translation>
    </message>
    <message>
        <source>in use by %1</source>
        <translation>utilisé par %1</translation>
    </message>
    <message>
        <source>close that program (or end that process), then try again</source>
        <translation>fermez ce programme (ou arrêtez ce processus), puis réessayez</translation>
    </message>
    <message>
        <source>ModemManager</source>
        <translation>ModemManager</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>inactif</translation>
    </message>
    <message>
        <source>running, ignores this microphone</source>
        <translation>actif, ignore ce microphone</translation>
    </message>
    <message>
        <source>running; a simulated microphone is not probed</source>
        <translation>actif&#xa0;; un microphone simulé n&apos;est pas interrogé</translation>
    </message>
    <message>
        <source>running, and it may probe the microphone during the update</source>
        <translation>actif, et peut interroger le microphone pendant la mise à jour</translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules, which tells ModemManager to ignore the microphone) and replug the microphone, or stop ModemManager: sudo systemctl stop ModemManager</source>
        <translation>installez la règle de périphérique du paquet (70-padmist.rules, qui indique à ModemManager d&apos;ignorer le microphone) et rebranchez le microphone, ou arrêtez ModemManager&#xa0;: sudo systemctl stop ModemManager</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Batterie</translation>
    </message>
    <message>
        <source>a microphone that needs an update cannot tell</source>
        <translation>un microphone qui doit être mis à jour ne peut pas l&apos;indiquer</translation>
    </message>
    <message>
        <source>not reported</source>
        <translation>non communiqué</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1&#xa0;%</translation>
    </message>
    <message>
        <source>%1 %, less than %2 %</source>
        <translation>%1&#xa0;%, moins de %2&#xa0;%</translation>
    </message>
    <message>
        <source>leave the microphone connected to charge until it shows at least %1 %</source>
        <translation>laissez le microphone connecté pour le recharger jusqu&apos;à ce qu&apos;il indique au moins %1&#xa0;%</translation>
    </message>
    <message>
        <source>Free space</source>
        <translation>Espace libre</translation>
    </message>
    <message>
        <source>the data folder&apos;s disk cannot be asked</source>
        <translation>impossible d&apos;interroger le disque du dossier de données</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 Mio</translation>
    </message>
    <message>
        <source>%1 free</source>
        <translation>%1 libres</translation>
    </message>
    <message>
        <source>%1 free in %2, %3 needed</source>
        <translation>%1 libres dans %2, %3 nécessaires</translation>
    </message>
    <message>
        <source>free at least %1 on that disk</source>
        <translation>libérez au moins %1 sur ce disque</translation>
    </message>
    <message>
        <source>Firmware file</source>
        <translation>Fichier de micrologiciel</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 n&apos;existe pas</translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld)</source>
        <translation>choisissez un fichier de micrologiciel Harlune (*.uld)</translation>
    </message>
    <message>
        <source>%1 is not a valid Harlune microphone firmware file</source>
        <translation>%1 n&apos;est pas un fichier de micrologiciel valide pour microphone Harlune</translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld) as the update service or Harlune gave it</source>
        <translation>choisissez un fichier de micrologiciel Harlune (*.uld) tel que fourni par le service de mise à jour ou par Harlune</translation>
    </message>
    <message>
        <source>%1 is a sample file for demonstrations</source>
        <translation>%1 est un fichier d&apos;exemple destiné aux démonstrations</translation>
    </message>
    <message>
        <source>install the package built with Harlune&apos;s firmware files, or choose a real firmware file</source>
        <translation>installez le paquet compilé avec les fichiers de micrologiciel Harlune, ou choisissez un vrai fichier de micrologiciel</translation>
    </message>
</context>
<context>
    <name>Notifications</name>
    <message>
        <source>the microphone</source>
        <translation>le microphone</translation>
    </message>
    <message>
        <source>A firmware update is available for %1</source>
        <translation>Une mise à jour du micrologiciel est disponible pour %1</translation>
    </message>
    <message>
        <source>Version %1 is ready to install; the microphone has %2.</source>
        <translation>La version %1 est prête à être installée&#xa0;; le microphone a la version %2.</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Mettre à jour maintenant</translation>
    </message>
    <message>
        <source>Open Harlune Microphone Configuration to update it.</source>
        <translation>Ouvrez la configuration des microphones Harlune pour le mettre à jour.</translation>
    </message>
    <message>
        <source>Update finished</source>
        <translation>Mise à jour terminée</translation>
    </message>
    <message>
        <source>The firmware of %1 was updated.</source>
        <translation>Le micrologiciel de %1 a été mis à jour.</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>Échec de la mise à jour</translation>
    </message>
    <message>
        <source>The firmware of %1 was not updated.</source>
        <translation>Le micrologiciel de %1 n'a pas été mis à jour.</translation>
    </message>
    <message>
        <source>systemctl was not found: this computer does not run systemd for its users.</source>
        <translation>systemctl est introuvable&#xa0;: cet ordinateur n'exécute pas systemd pour ses utilisateurs.</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 n'a pas pu être lancé&#xa0;: %2</translation>
    </message>
    <message>
        <source>systemctl gave no answer within %1 seconds.</source>
        <translation>systemctl n'a pas répondu en %1 secondes.</translation>
    </message>
    <message>
        <source>systemctl ended abnormally.</source>
        <translation>systemctl s'est arrêté anormalement.</translation>
    </message>
    <message>
        <source>The update check for a closed program is not installed: it comes with the package.</source>
        <translation>La recherche de mises à jour programme fermé n'est pas installée&#xa0;: elle est fournie avec le paquet.</translation>
    </message>
    <message>
        <source>systemctl --user is-enabled failed: %1</source>
        <translation>systemctl --user is-enabled a échoué&#xa0;: %1</translation>
    </message>
    <message>
        <source>systemctl ended with status %1.</source>
        <translation>systemctl s'est terminé avec le code %1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; failed:
%2</source>
        <translation>«&#xa0;%1&#xa0;» a échoué&#xa0;:
%2</translation>
    </message>
</context>
</TS>
