<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Messages</name>
    <message>
        <source>Ready to update your microphone. <byte value="xd"/>
<byte value="xd"/>
Click Start Update to begin.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect the microphone from the computer, then reconnect the microphone to continue the update.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update in progress, please wait...<byte value="xd"/><byte value="xd"/>Do not disconnect the microphone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update could not be completed because the update file could not by accessed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occurred and the update could not be completed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update could not be completed because contact with the microphone has been lost. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update could not be completed because the update command could not be sent to the device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An error occurred and the microphone could not be updated.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update could not be completed. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The microphone update failed.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The microphone has been successfully updated.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file you selected is not a valid Harlune microphone firmware file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This is a sample firmware file for demonstrations. It cannot be flashed into a real microphone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for microphone...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting for request...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Transferring...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update could not be completed.  Please contact customer care for assistance.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connected microphone needs to be updated to operate correctly. Click OK to start the update.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The base update file is missing. Please reinstall this application to restore the missing file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An update for the microphone is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No update is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ResourceStrings</name>
    <message>
        <source>Harlune Microphone Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Multiple microphones are connected to your computer and/or Ostra Tower that is connected to your computer.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There was an error communicating with the Harlune microphone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No access to the port %1: install the program&apos;s package, whose device rule gives you the microphone&apos;s port, then unplug the microphone and plug it in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port %1 is in use by %2: close that program, then unplug the microphone and plug it in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The port %1 is in use by another program: close it, then unplug the microphone and plug it in again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>% charge</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnect the microphone and reconnect to try again. If the problem persists please contact Harlune Customer Care.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The new name could not be saved to the microphone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The TalkRange setting could not be saved to the microphone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The channel settings could not be saved to the microphone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The microphone settings could not be restored to their defaults.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Communications with the microphone could not be established.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This will restore the following settings to their factory defaults:<byte value="xd"/><byte value="xd"/>    Microphone Name<byte value="xd"/>    Channel Assignments<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>Are you sure you want to proceed?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Character Remaining</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Characters Remaining</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel D</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Channel E</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Legacy Channel A</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Legacy Channel B</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You cannot assign the same channel to both switch positions on your microphone.  Please assign a unique channel to each microphone channel switch position.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A channel you have selected (Legacy A or Legacy B) will not function with the Harlune Ostra System. These channels are for use with other Harlune Systems.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A channel you have selected (C, D or E) will not function without the optional Ostra Channel Expansion Module installed.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright © Harlune. All rights reserved.
This program is protected by copyright law and international treaties.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Online Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Demonstration build: sample firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Harlune Microphone Configuration - Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An unexpected error occurred and the program cannot go on safely. A report was added to &quot;%1&quot;. Nothing has been sent anywhere.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Report...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Error Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report could not be saved to &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TAboutForm</name>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;diagnostics&quot;&gt;Diagnostics&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update &amp;History...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TChangeNameForm</name>
    <message>
        <source>Change Microphone Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This name will appear on your Ostra Tower LCD for easy identification.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone &amp;Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Up to 12 letters, digits, blanks and the characters - _ . , &apos; ( ) #.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TChannelsForm</name>
    <message>
        <source>Channel Assignments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose which channels are assigned to the microphone.

Channels C, D and E are only available on Ostra Towers with a channel expansion board installed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;info&quot;&gt;More information&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch Position 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch Position 2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch Position &amp;1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch Position &amp;2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 2.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TChannelsInfoForm</name>
    <message>
        <source>Channel Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>If you have two microphones using the same channel, neither will operate properly when used simultaneously. We recommend only modifying the microphone channel assignments when you have the channel expansion module installed. Consult your user guide for setup configuration when using three or more microphones in one room.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The channel selector switch is located in the battery compartment.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TCrashReportForm</name>
    <message>
        <source>Error details</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TDiagnosticOptionsForm</name>
    <message>
        <source>Diagnostic Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the logs, options and a description of this computer in one .zip for support; serial numbers, your user name and home folder are taken out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open log file in default editor for .log files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Support Bundle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The support bundle was saved to
%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The support bundle could not be saved to
%1

%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log types</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The kinds of events written to the diagnostic file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Support &amp;Bundle...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Diagnostic File:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diagnostic File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View diagnostic file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdateForm</name>
    <message>
        <source>Microphone Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2.<byte value="xd"/>    Fix: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The microphone is not ready for an update:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Start Update</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdater</name>
    <message>
        <source>Select Microphone Update File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update File (*.uld)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TGDIpBatteryMeter</name>
    <message>
        <source>%1 %, charging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connect a Harlune Microphone to your computer’s USB port to change settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial Number:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Battery:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Program the operating channels for the microphone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set the microphone power to balance range and battery life.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore the microphone settings to factory defaults.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update the microphone using a file received from Harlune.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please disconnect all Harlune microphones from the computer and 
reconnect the microphone that you want to configure.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microphone update is in progress.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please do not disconnect the microphone from the computer unless prompted to do so.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About and Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shows the program version, the online help and the diagnostic options.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About and Help (F1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the microphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give the microphone a new name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Battery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>C&amp;hannel Assignments</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;TalkRange</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Restore Defaults...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Install the newest firmware from Harlune in the microphone.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update &amp;Now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update From &amp;File</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TTalkRangeForm</name>
    <message>
        <source>TalkRange - Microphone Power Adjustment</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Talk longer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Talk from farther away</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TalkRange level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lower levels let the microphone talk longer, higher levels let it be heard from farther away.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TUpdateHistoryForm</name>
    <message>
        <source>Export CSV...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Started (UTC)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Product</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version Before</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version After</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bytes Sent</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Duration (s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Session State</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings Restored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File SHA-256</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Filter by serial number:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export Update History</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV File (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The update history could not be saved to &quot;%1&quot;: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdateReadiness</name>
    <message>
        <source>Access to the device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 can be read and written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read and written by this user</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules), log in at the computer itself, then unplug and plug in the microphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port free</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no other program has the port open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>in use by %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>close that program (or end that process), then try again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ModemManager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>running, ignores this microphone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>running; a simulated microphone is not probed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>running, and it may probe the microphone during the update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules, which tells ModemManager to ignore the microphone) and replug the microphone, or stop ModemManager: sudo systemctl stop ModemManager</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Battery</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a microphone that needs an update cannot tell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>not reported</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 %, less than %2 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>leave the microphone connected to charge until it shows at least %1 %</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Free space</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the data folder&apos;s disk cannot be asked</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 free</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 free in %2, %3 needed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>free at least %1 on that disk</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a valid Harlune microphone firmware file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld) as the update service or Harlune gave it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a sample file for demonstrations</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>install the package built with Harlune&apos;s firmware files, or choose a real firmware file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
