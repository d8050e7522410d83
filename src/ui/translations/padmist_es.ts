<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>LogTypes</name>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Firmware Update</source>
        <translation>Actualización del firmware</translation>
    </message>
    <message>
        <source>Firmware Update HTTP Session</source>
        <translation>Sesión HTTP de actualización del firmware</translation>
    </message>
    <message>
        <source>USB Serial Device Connected</source>
        <translation>Dispositivo serie USB conectado</translation>
    </message>
    <message>
        <source>USB Serial Device Removed</source>
        <translation>Dispositivo serie USB retirado</translation>
    </message>
    <message>
        <source>USB Device Manager</source>
        <translation>Administrador de dispositivos USB</translation>
    </message>
    <message>
        <source>Serial Communications</source>
        <translation>Comunicaciones serie</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Ready to update your microphone. <byte value="xd"/>
<byte value="xd"/>
Click Start Update to begin.</source>
        <translation>Todo listo para actualizar el micrófono. <byte value="xd"/>
<byte value="xd"/>
Haga clic en Iniciar para comenzar.</translation>
    </message>
    <message>
        <source>Disconnect the microphone from the computer, then reconnect the microphone to continue the update.</source>
        <translation>Desconecte el micrófono del equipo y vuelva a conectarlo para continuar con la actualización.</translation>
    </message>
    <message>
        <source>Update in progress, please wait...<byte value="xd"/><byte value="xd"/>Do not disconnect the microphone.</source>
        <translation>Actualización en curso. Espere...<byte value="xd"/><byte value="xd"/>No desconecte el micrófono.</translation>
    </message>
    <message>
        <source>The update could not be completed because the update file could not by accessed.</source>
        <translation>No se pudo completar la actualización porque no se pudo acceder al archivo de actualización.</translation>
    </message>
    <message>
        <source>An error occurred and the update could not be completed.</source>
        <translation>Se ha producido un error y no se pudo completar la actualización.</translation>
    </message>
    <message>
        <source>The update could not be completed because contact with the microphone has been lost. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation>No se pudo completar la actualización porque se perdió la comunicación con el micrófono. Conecte el micrófono al equipo con el cable USB y vuelva a iniciar la actualización.</translation>
    </message>
    <message>
        <source>The microphone already has firmware %1, the version of the update file.</source>
        <translation>El micrófono ya tiene el firmware %1, la versión del archivo de actualización.</translation>
    </message>
    <message>
        <source>The microphone has firmware %1, newer than %2 of the update file.</source>
        <translation>El micrófono tiene el firmware %1, más reciente que la versión %2 del archivo de actualización.</translation>
    </message>
    <message>
        <source>Install it anyway?</source>
        <translation>¿Instalarlo de todos modos?</translation>
    </message>
    <message>
        <source>The update could not be completed because the update command could not be sent to the device.</source>
        <translation>No se pudo completar la actualización porque no se pudo enviar la orden de actualización al dispositivo.</translation>
    </message>
    <message>
        <source>An error occurred and the microphone could not be updated.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation>Se ha producido un error y no se pudo actualizar el micrófono.<byte value="xd"/><byte value="xd"/>Cierre este mensaje, desconecte y vuelva a conectar el micrófono e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>The update could not be completed. Please connect the microphone to your computer with the USB cable and restart the update.</source>
        <translation>No se pudo completar la actualización. Conecte el micrófono al equipo con el cable USB y vuelva a iniciar la actualización.</translation>
    </message>
    <message>
        <source>The microphone update failed.<byte value="xd"/><byte value="xd"/>Close this message, disconnect and reconnect the microphone, and try again.</source>
        <translation>Error al actualizar el micrófono.<byte value="xd"/><byte value="xd"/>Cierre este mensaje, desconecte y vuelva a conectar el micrófono e inténtelo de nuevo.</translation>
    </message>
    <message>
        <source>The microphone has been successfully updated.</source>
        <translation>El micrófono se ha actualizado correctamente.</translation>
    </message>
    <message>
        <source>The update did not take: the microphone came back with firmware %1, not %2 of the update file.</source>
        <translation>La actualización no se aplicó: el micrófono volvió con el firmware %1, no con el %2 del archivo de actualización.</translation>
    </message>
    <message>
        <source>The update did not take: the microphone still needs an update.</source>
        <translation>La actualización no se aplicó: el micrófono todavía necesita una actualización.</translation>
    </message>
    <message>
        <source>The microphone did not answer after the update, so the update could not be confirmed.</source>
        <translation>El micrófono no respondió después de la actualización, por lo que no se pudo confirmar la actualización.</translation>
    </message>
    <message>
        <source>The file you selected is not a valid Harlune microphone firmware file.</source>
        <translation>El archivo seleccionado no es un archivo de firmware válido para micrófonos Harlune.</translation>
    </message>
    <message>
        <source>This is a sample firmware file for demonstrations. It cannot be flashed into a real microphone.</source>
        <translation>Este es un archivo de firmware de muestra para demostraciones. No se puede instalar en un micrófono real.</translation>
    </message>
    <message>
        <source>Initializing...</source>
        <translation>Inicializando...</translation>
    </message>
    <message>
        <source>Waiting for microphone...</source>
        <translation>Esperando al micrófono...</translation>
    </message>
    <message>
        <source>Waiting for request...</source>
        <translation>Esperando solicitud...</translation>
    </message>
    <message>
        <source>Transferring...</source>
        <translation>Transfiriendo...</translation>
    </message>
    <message>
        <source>The update could not be completed.  Please contact customer care for assistance.</source>
        <translation>No se pudo completar la actualización. Póngase en contacto con el servicio de atención al cliente.</translation>
    </message>
    <message>
        <source>The connected microphone needs to be updated to operate correctly. Click OK to start the update.</source>
        <translation>Es necesario actualizar el micrófono conectado para que funcione correctamente. Haga clic en Aceptar para iniciar la actualización.</translation>
    </message>
    <message>
        <source>The base update file is missing. Please reinstall this application to restore the missing file.</source>
        <translation>Falta el archivo de actualización base. Vuelva a instalar esta aplicación para restaurar el archivo que falta.</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Buscando actualizaciones...</translation>
    </message>
    <message>
        <source>An update for the microphone is available.</source>
        <translation>Hay una actualización disponible para el micrófono.</translation>
    </message>
    <message>
        <source>No update is available.</source>
        <translation>No hay actualizaciones disponibles.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
</context>
<context>
    <name>ResourceStrings</name>
    <message>
        <source>Harlune Microphone Configuration</source>
        <translation>Configuración del micrófono Harlune</translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Ajustes del micrófono Harlune</translation>
    </message>
    <message>
        <source>Multiple microphones are connected to your computer and/or Ostra Tower that is connected to your computer.</source>
        <translation>Hay varios micrófonos conectados al equipo o a la torre Ostra conectada al equipo.</translation>
    </message>
    <message>
        <source>There was an error communicating with the Harlune microphone.</source>
        <translation>Se ha producido un error de comunicación con el micrófono Harlune.</translation>
    </message>
    <message>
        <source>No access to the port %1: install the program&apos;s package, whose device rule gives you the microphone&apos;s port, then unplug the microphone and plug it in again.</source>
        <translation>No hay acceso al puerto %1: instale el paquete del programa, cuya regla de dispositivo le da acceso al puerto del micrófono, y después desconecte el micrófono y vuelva a conectarlo.</translation>
    </message>
    <message>
        <source>The port %1 is in use by %2: close that program, then unplug the microphone and plug it in again.</source>
        <translation>El puerto %1 está en uso por %2: cierre ese programa y después desconecte el micrófono y vuelva a conectarlo.</translation>
    </message>
    <message>
        <source>The port %1 is in use by another program: close it, then unplug the microphone and plug it in again.</source>
        <translation>El puerto %1 está en uso por otro programa: ciérrelo y después desconecte el micrófono y vuelva a conectarlo.</translation>
    </message>
    <message>
        <source>The port %1 is in use (updating) by %2: wait until the update has finished; the microphone then comes back by itself.</source>
        <translation>El puerto %1 está en uso por %2 (actualización en curso): espere a que termine la actualización; después el micrófono vuelve a aparecer por sí solo.</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Buscando actualizaciones...</translation>
    </message>
    <message>
        <source>% charge</source>
        <translation>% de carga</translation>
    </message>
    <message>
        <source>Disconnect the microphone and reconnect to try again. If the problem persists please contact Harlune Customer Care.</source>
        <translation>Desconecte el micrófono y vuelva a conectarlo para intentarlo de nuevo. Si el problema continúa, póngase en contacto con el servicio de atención al cliente de Harlune.</translation>
    </message>
    <message>
        <source>The new name could not be saved to the microphone.</source>
        <translation>No se pudo guardar el nuevo nombre en el micrófono.</translation>
    </message>
    <message>
        <source>The TalkRange setting could not be saved to the microphone.</source>
        <translation>No se pudo guardar el ajuste de TalkRange en el micrófono.</translation>
    </message>
    <message>
        <source>The channel settings could not be saved to the microphone.</source>
        <translation>No se pudieron guardar los ajustes de canales en el micrófono.</translation>
    </message>
    <message>
        <source>The microphone settings could not be restored to their defaults.</source>
        <translation>No se pudieron restablecer los valores predeterminados del micrófono.</translation>
    </message>
    <message>
        <source>Communications with the microphone could not be established.</source>
        <translation>No se pudo establecer la comunicación con el micrófono.</translation>
    </message>
    <message>
        <source>This will restore the following settings to their factory defaults:<byte value="xd"/><byte value="xd"/>    Microphone Name<byte value="xd"/>    Channel Assignments<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>Are you sure you want to proceed?</source>
        <translation>Se restablecerán los valores de fábrica de los siguientes ajustes:<byte value="xd"/><byte value="xd"/>    Nombre del micrófono<byte value="xd"/>    Asignación de canales<byte value="xd"/>    TalkRange<byte value="xd"/><byte value="xd"/>¿Seguro que desea continuar?</translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation>Quedan 12 caracteres</translation>
    </message>
    <message>
        <source>%1 Character Remaining</source>
        <translation>Queda %1 carácter</translation>
    </message>
    <message>
        <source>%1 Characters Remaining</source>
        <translation>Quedan %1 caracteres</translation>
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
        <translation>Canal antiguo A</translation>
    </message>
    <message>
        <source>Legacy Channel B</source>
        <translation>Canal antiguo B</translation>
    </message>
    <message>
        <source>You cannot assign the same channel to both switch positions on your microphone.  Please assign a unique channel to each microphone channel switch position.</source>
        <translation>No se puede asignar el mismo canal a las dos posiciones del interruptor del micrófono. Asigne un canal distinto a cada posición del interruptor de canal.</translation>
    </message>
    <message>
        <source>A channel you have selected (Legacy A or Legacy B) will not function with the Harlune Ostra System. These channels are for use with other Harlune Systems.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation>Uno de los canales seleccionados (antiguo A o antiguo B) no funcionará con el sistema Harlune Ostra. Estos canales son para otros sistemas Harlune.<byte value="xd"/><byte value="xd"/>¿Desea continuar?</translation>
    </message>
    <message>
        <source>A channel you have selected (C, D or E) will not function without the optional Ostra Channel Expansion Module installed.<byte value="xd"/><byte value="xd"/>Do you want to continue?</source>
        <translation>Uno de los canales seleccionados (C, D o E) no funcionará si no está instalado el módulo opcional de expansión de canales Ostra.<byte value="xd"/><byte value="xd"/>¿Desea continuar?</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versión:</translation>
    </message>
    <message>
        <source>Copyright © Harlune. All rights reserved.
This program is protected by copyright law and international treaties.</source>
        <translation>Copyright © Harlune. Todos los derechos reservados.
Este programa está protegido por las leyes de derechos de autor y los tratados internacionales.</translation>
    </message>
    <message>
        <source>Online Help</source>
        <translation>Ayuda en línea</translation>
    </message>
    <message>
        <source>Demonstration build: sample firmware</source>
        <translation>Versión de demostración: firmware de muestra</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Harlune Microphone Configuration - Error</source>
        <translation>Configuración del micrófono Harlune - Error</translation>
    </message>
    <message>
        <source>An unexpected error occurred and the program cannot go on safely. A report was added to &quot;%1&quot;. Nothing has been sent anywhere.</source>
        <translation>Se ha producido un error inesperado y el programa no puede continuar de forma segura. Se ha añadido un informe a «%1». No se ha enviado nada a ningún sitio.</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Mostrar detalles</translation>
    </message>
    <message>
        <source>Hide Details</source>
        <translation>Ocultar detalles</translation>
    </message>
    <message>
        <source>Save Report...</source>
        <translation>Guardar informe...</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Reiniciar</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Save Error Report</source>
        <translation>Guardar informe de errores</translation>
    </message>
    <message>
        <source>The report could not be saved to &quot;%1&quot;.</source>
        <translation>No se pudo guardar el informe en «%1».</translation>
    </message>
</context>
<context>
    <name>TAboutForm</name>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>Harlune Microphone Settings</source>
        <translation>Ajustes del micrófono Harlune</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;diagnostics&quot;&gt;Diagnostics&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;diagnostics&quot;&gt;Diagnóstico&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Update &amp;History...</source>
        <translation>&amp;Historial...</translation>
    </message>
</context>
<context>
    <name>TChangeNameForm</name>
    <message>
        <source>Change Microphone Name</source>
        <translation>Cambiar nombre del micrófono</translation>
    </message>
    <message>
        <source>This name will appear on your Ostra Tower LCD for easy identification.</source>
        <translation>Este nombre aparecerá en la pantalla LCD de la torre Ostra para identificarlo fácilmente.</translation>
    </message>
    <message>
        <source>Microphone Name</source>
        <translation>Nombre del micrófono</translation>
    </message>
    <message>
        <source>12 characters remaining</source>
        <translation>Quedan 12 caracteres</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Microphone &amp;Name</source>
        <translation>&amp;Nombre del micrófono</translation>
    </message>
    <message>
        <source>Up to 12 letters, digits, blanks and the characters - _ . , &apos; ( ) #.</source>
        <translation>Hasta 12 letras, cifras, espacios y los caracteres - _ . , &apos; ( ) #.</translation>
    </message>
</context>
<context>
    <name>TChannelsForm</name>
    <message>
        <source>Channel Assignments</source>
        <translation>Asignación de canales</translation>
    </message>
    <message>
        <source>Choose which channels are assigned to the microphone.

Channels C, D and E are only available on Ostra Towers with a channel expansion board installed.</source>
        <translation>Elija los canales asignados al micrófono.

Los canales C, D y E solo están disponibles en torres Ostra con una placa de expansión de canales instalada.</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;info&quot;&gt;More information&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;info&quot;&gt;Más información&lt;/a&gt;</translation>
    </message>
    <message>
        <source>Switch Position 1</source>
        <translation>Posición del interruptor 1</translation>
    </message>
    <message>
        <source>Switch Position 2</source>
        <translation>Posición del interruptor 2</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Switch Position &amp;1</source>
        <translation>Posición del interruptor &amp;1</translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 1.</source>
        <translation>El canal que usa el micrófono con el interruptor en la posición 1.</translation>
    </message>
    <message>
        <source>Switch Position &amp;2</source>
        <translation>Posición del interruptor &amp;2</translation>
    </message>
    <message>
        <source>The channel the microphone uses with its switch in position 2.</source>
        <translation>El canal que usa el micrófono con el interruptor en la posición 2.</translation>
    </message>
</context>
<context>
    <name>TChannelsInfoForm</name>
    <message>
        <source>Channel Information</source>
        <translation>Información de canales</translation>
    </message>
    <message>
        <source>If you have two microphones using the same channel, neither will operate properly when used simultaneously. We recommend only modifying the microphone channel assignments when you have the channel expansion module installed. Consult your user guide for setup configuration when using three or more microphones in one room.</source>
        <translation>Si dos micrófonos usan el mismo canal, ninguno de los dos funcionará correctamente cuando se utilicen a la vez. Recomendamos modificar la asignación de canales del micrófono solo si tiene instalado el módulo de expansión de canales. Consulte la guía del usuario para configurar el sistema con tres o más micrófonos en un aula.</translation>
    </message>
    <message>
        <source>The channel selector switch is located in the battery compartment.</source>
        <translation>El selector de canal se encuentra en el compartimento de la batería.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>TCrashReportForm</name>
    <message>
        <source>Error details</source>
        <translation>Detalles del error</translation>
    </message>
</context>
<context>
    <name>TDiagnosticOptionsForm</name>
    <message>
        <source>Checks for firmware updates once a day and when a microphone is plugged in, and tells you when one is available. It never updates by itself.</source>
        <translation>Busca actualizaciones de firmware una vez al día y al conectar un micrófono, y le avisa cuando hay una. Nunca actualiza por sí solo.</translation>
    </message>
    <message>
        <source>Check for firmware &amp;updates while this program is closed</source>
        <translation>Buscar act&amp;ualizaciones de firmware con el programa cerrado</translation>
    </message>
    <message>
        <source>Diagnostic Options</source>
        <translation>Opciones de diagnóstico</translation>
    </message>
    <message>
        <source>Save the logs, options and a description of this computer in one .zip for support; serial numbers, your user name and home folder are taken out</source>
        <translation>Guarda los registros, las opciones y una descripción de este equipo en un único .zip para el servicio técnico; se eliminan los números de serie, su nombre de usuario y su carpeta personal</translation>
    </message>
    <message>
        <source>Open log file in default editor for .log files</source>
        <translation>Abrir el archivo de registro en el editor predeterminado para archivos .log</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save Support Bundle</source>
        <translation>Guardar paquete de soporte</translation>
    </message>
    <message>
        <source>Zip Archive (*.zip)</source>
        <translation>Archivo ZIP (*.zip)</translation>
    </message>
    <message>
        <source>The support bundle was saved to
%1</source>
        <translation>El paquete de soporte se ha guardado en
%1</translation>
    </message>
    <message>
        <source>The support bundle could not be saved to
%1

%2</source>
        <translation>No se pudo guardar el paquete de soporte en
%1

%2</translation>
    </message>
    <message>
        <source>Log types</source>
        <translation>Tipos de registro</translation>
    </message>
    <message>
        <source>The kinds of events written to the diagnostic file.</source>
        <translation>Los tipos de eventos que se escriben en el archivo de diagnóstico.</translation>
    </message>
    <message>
        <source>Check &amp;All</source>
        <translation>Marcar &amp;todo</translation>
    </message>
    <message>
        <source>Save Support &amp;Bundle...</source>
        <translation>Guardar &amp;paquete...</translation>
    </message>
    <message>
        <source>&amp;Diagnostic File:</source>
        <translation>Archivo de &amp;diagnóstico:</translation>
    </message>
    <message>
        <source>Diagnostic File</source>
        <translation>Archivo de diagnóstico</translation>
    </message>
    <message>
        <source>View diagnostic file</source>
        <translation>Ver archivo de diagnóstico</translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdateForm</name>
    <message>
        <source>Microphone Update</source>
        <translation>Actualización del micrófono</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>%1: %2.<byte value="xd"/>    Fix: %3.</source>
        <translation>%1: %2.<byte value="xd"/>    Solución: %3.</translation>
    </message>
    <message>
        <source>The microphone is not ready for an update:</source>
        <translation>El micrófono no está listo para una actualización:</translation>
    </message>
    <message>
        <source>Update progress</source>
        <translation>Progreso de la actualización</translation>
    </message>
    <message>
        <source>&amp;Start Update</source>
        <translation>&amp;Iniciar</translation>
    </message>
</context>
<context>
    <name>TFirmwareUpdater</name>
    <message>
        <source>Select Microphone Update File</source>
        <translation>Seleccionar archivo de actualización del micrófono</translation>
    </message>
    <message>
        <source>Update File (*.uld)</source>
        <translation>Archivo de actualización (*.uld)</translation>
    </message>
</context>
<context>
    <name>TGDIpBatteryMeter</name>
    <message>
        <source>%1 %, charging</source>
        <translation>%1 %, cargando</translation>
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
        <translation>Ajustes del micrófono Harlune</translation>
    </message>
    <message>
        <source>Connect a Harlune Microphone to your computer’s USB port to change settings.</source>
        <translation>Conecte un micrófono Harlune a un puerto USB del equipo para cambiar los ajustes.</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Micrófono</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nombre:</translation>
    </message>
    <message>
        <source>Serial Number:</source>
        <translation>Número de serie:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versión:</translation>
    </message>
    <message>
        <source>Battery:</source>
        <translation>Batería:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opciones</translation>
    </message>
    <message>
        <source>Program the operating channels for the microphone.</source>
        <translation>Programa los canales de funcionamiento del micrófono.</translation>
    </message>
    <message>
        <source>Set the microphone power to balance range and battery life.</source>
        <translation>Equilibra el alcance y la autonomía del micrófono.</translation>
    </message>
    <message>
        <source>Restore the microphone settings to factory defaults.</source>
        <translation>Restablece los valores de fábrica del micrófono.</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Actualización</translation>
    </message>
    <message>
        <source>Checking for update...</source>
        <translation>Buscando actualizaciones...</translation>
    </message>
    <message>
        <source>Update the microphone using a file received from Harlune.</source>
        <translation>Actualiza el micrófono con un archivo recibido de Harlune.</translation>
    </message>
    <message>
        <source>Please disconnect all Harlune microphones from the computer and 
reconnect the microphone that you want to configure.</source>
        <translation>Desconecte todos los micrófonos Harlune del equipo y 
vuelva a conectar el micrófono que desea configurar.</translation>
    </message>
    <message>
        <source>Microphone update is in progress.</source>
        <translation>Actualización del micrófono en curso.</translation>
    </message>
    <message>
        <source>Please do not disconnect the microphone from the computer unless prompted to do so.</source>
        <translation>No desconecte el micrófono del equipo a menos que se le indique.</translation>
    </message>
    <message>
        <source>About and Help</source>
        <translation>Acerca de y ayuda</translation>
    </message>
    <message>
        <source>Shows the program version, the online help and the diagnostic options.</source>
        <translation>Muestra la versión del programa, la ayuda en línea y las opciones de diagnóstico.</translation>
    </message>
    <message>
        <source>About and Help (F1)</source>
        <translation>Acerca de y ayuda (F1)</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>Reading the microphone</source>
        <translation>Leyendo el micrófono</translation>
    </message>
    <message>
        <source>Change name</source>
        <translation>Cambiar nombre</translation>
    </message>
    <message>
        <source>Give the microphone a new name.</source>
        <translation>Asigna un nuevo nombre al micrófono.</translation>
    </message>
    <message>
        <source>&amp;Change</source>
        <translation>Ca&amp;mbiar</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Batería</translation>
    </message>
    <message>
        <source>C&amp;hannel Assignments</source>
        <translation>Asignación de ca&amp;nales</translation>
    </message>
    <message>
        <source>&amp;TalkRange</source>
        <translation>&amp;TalkRange</translation>
    </message>
    <message>
        <source>&amp;Restore Defaults...</source>
        <translation>Restablecer &amp;valores...</translation>
    </message>
    <message>
        <source>Install the newest firmware from Harlune in the microphone.</source>
        <translation>Instala en el micrófono el firmware más reciente de Harlune.</translation>
    </message>
    <message>
        <source>Update &amp;Now</source>
        <translation>Actualizar a&amp;hora</translation>
    </message>
    <message>
        <source>Update From &amp;File</source>
        <translation>Actualizar desde a&amp;rchivo</translation>
    </message>
    <message>
        <source>Microphone Settings</source>
        <translation>Ajustes del micrófono</translation>
    </message>
</context>
<context>
    <name>TTalkRangeForm</name>
    <message>
        <source>TalkRange - Microphone Power Adjustment</source>
        <translation>TalkRange - Ajuste de potencia del micrófono</translation>
    </message>
    <message>
        <source>Talk longer</source>
        <translation>Más autonomía</translation>
    </message>
    <message>
        <source>Talk from farther away</source>
        <translation>Más alcance</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>TalkRange level</source>
        <translation>Nivel de TalkRange</translation>
    </message>
    <message>
        <source>Lower levels let the microphone talk longer, higher levels let it be heard from farther away.</source>
        <translation>Los niveles bajos alargan la autonomía del micrófono; los altos permiten oírlo desde más lejos.</translation>
    </message>
</context>
<context>
    <name>TUpdateHistoryForm</name>
    <message>
        <source>Export CSV...</source>
        <translation>Exportar CSV...</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>Update History</source>
        <translation>Historial de actualizaciones</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>Número de serie</translation>
    </message>
    <message>
        <source>Product</source>
        <translation>Producto</translation>
    </message>
    <message>
        <source>Version Before</source>
        <translation>Versión anterior</translation>
    </message>
    <message>
        <source>Version After</source>
        <translation>Versión posterior</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Resultado</translation>
    </message>
    <message>
        <source>Bytes Sent</source>
        <translation>Bytes enviados</translation>
    </message>
    <message>
        <source>Duration (s)</source>
        <translation>Duración (s)</translation>
    </message>
    <message>
        <source>Session State</source>
        <translation>Estado de la sesión</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Mensaje</translation>
    </message>
    <message>
        <source>Settings Restored</source>
        <translation>Ajustes restaurados</translation>
    </message>
    <message>
        <source>File SHA-256</source>
        <translation>SHA-256 del archivo</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Número de serie</translation>
    </message>
    <message>
        <source>&amp;Filter by serial number:</source>
        <translation>&amp;Filtrar por número de serie:</translation>
    </message>
    <message>
        <source>Export Update History</source>
        <translation>Exportar historial de actualizaciones</translation>
    </message>
    <message>
        <source>CSV File (*.csv)</source>
        <translation>Archivo CSV (*.csv)</translation>
    </message>
    <message>
        <source>The update history could not be saved to &quot;%1&quot;: %2</source>
        <translation>No se pudo guardar el historial de actualizaciones en «%1»: %2</translation>
    </message>
    <message>
        <source>Update attempts</source>
        <translation>Intentos de actualización</translation>
    </message>
    <message>
        <source>Succeeded</source>
        <translation>Correcta</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fallida</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Interrumpida</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En curso</translation>
    </message>
    <message>
        <source>Teacher microphone</source>
        <translation>Micrófono del profesor</translation>
    </message>
    <message>
        <source>Student microphone</source>
        <translation>Micrófono del alumno</translation>
    </message>
    <message>
        <source>Idle</source>
        <translation>Inactiva</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>En espera</translation>
    </message>
    <message>
        <source>Transferring</source>
        <translation>Transfiriendo</translation>
    </message>
    <message>
        <source>Error %1</source>
        <translation>Error %1</translation>
    </message>
    <message>
        <source>No update has been recorded yet.</source>
        <translation>Todavía no se ha registrado ninguna actualización.</translation>
    </message>
    <message>
        <source>The update history cannot be read: %1</source>
        <translation>No se puede leer el historial de actualizaciones: %1</translation>
    </message>
</context>
<context>
    <name>UpdateReadiness</name>
    <message>
        <source>Access to the device</source>
        <translation>Acceso al dispositivo</translation>
    </message>
    <message>
        <source>%1 can be read and written</source>
        <translation>%1 se puede leer y escribir</translation>
    </message>
    <message>
        <source>%1 cannot be read and written by this user</source>
        <translation>este usuario no puede leer ni escribir en %1</translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules), log in at the computer itself, then unplug and plug in the microphone</source>
        <translation>instale la regla de dispositivo del paquete (70-padmist.rules), inicie sesión directamente en el equipo y desconecte y vuelva a conectar el micrófono</translation>
    </message>
    <message>
        <source>Port free</source>
        <translation>Puerto libre</translation>
    </message>
    <message>
        <source>a program</source>
        <translation>un programa</translation>
    </message>
    <message>
        <source>no other program has the port open</source>
        <translation>ningún otro programa tiene abierto el puerto</translation>
    </message>
    <message>
        <source>in use by %1</source>
        <translation>en uso por %1</translation>
    </message>
    <message>
        <source>close that program (or end that process), then try again</source>
        <translation>cierre ese programa (o finalice ese proceso) e inténtelo de nuevo</translation>
    </message>
    <message>
        <source>ModemManager</source>
        <translation>ModemManager</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>no se está ejecutando</translation>
    </message>
    <message>
        <source>running, ignores this microphone</source>
        <translation>en ejecución, ignora este micrófono</translation>
    </message>
    <message>
        <source>running; a simulated microphone is not probed</source>
        <translation>en ejecución; un micrófono simulado no se sondea</translation>
    </message>
    <message>
        <source>running, and it may probe the microphone during the update</source>
        <translation>en ejecución, y puede sondear el micrófono durante la actualización</translation>
    </message>
    <message>
        <source>install the package&apos;s device rule (70-padmist.rules, which tells ModemManager to ignore the microphone) and replug the microphone, or stop ModemManager: sudo systemctl stop ModemManager</source>
        <translation>instale la regla de dispositivo del paquete (70-padmist.rules, que indica a ModemManager que ignore el micrófono) y vuelva a conectar el micrófono, o detenga ModemManager: sudo systemctl stop ModemManager</translation>
    </message>
    <message>
        <source>Battery</source>
        <translation>Batería</translation>
    </message>
    <message>
        <source>a microphone that needs an update cannot tell</source>
        <translation>un micrófono que necesita una actualización no puede indicarlo</translation>
    </message>
    <message>
        <source>not reported</source>
        <translation>no indicado</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>%1 %, less than %2 %</source>
        <translation>%1 %, menos del %2 %</translation>
    </message>
    <message>
        <source>leave the microphone connected to charge until it shows at least %1 %</source>
        <translation>deje el micrófono conectado para que se cargue hasta que indique al menos un %1 %</translation>
    </message>
    <message>
        <source>Free space</source>
        <translation>Espacio libre</translation>
    </message>
    <message>
        <source>the data folder&apos;s disk cannot be asked</source>
        <translation>no se puede consultar el disco de la carpeta de datos</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 free</source>
        <translation>%1 libres</translation>
    </message>
    <message>
        <source>%1 free in %2, %3 needed</source>
        <translation>%1 libres en %2, se necesitan %3</translation>
    </message>
    <message>
        <source>free at least %1 on that disk</source>
        <translation>libere al menos %1 en ese disco</translation>
    </message>
    <message>
        <source>Firmware file</source>
        <translation>Archivo de firmware</translation>
    </message>
    <message>
        <source>%1 does not exist</source>
        <translation>%1 no existe</translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld)</source>
        <translation>elija un archivo de firmware de Harlune (*.uld)</translation>
    </message>
    <message>
        <source>%1 is not a valid Harlune microphone firmware file</source>
        <translation>%1 no es un archivo de firmware válido para micrófonos Harlune</translation>
    </message>
    <message>
        <source>choose a Harlune firmware file (*.uld) as the update service or Harlune gave it</source>
        <translation>elija un archivo de firmware de Harlune (*.uld) tal como lo entregó el servicio de actualizaciones o Harlune</translation>
    </message>
    <message>
        <source>%1 is a sample file for demonstrations</source>
        <translation>%1 es un archivo de muestra para demostraciones</translation>
    </message>
    <message>
        <source>install the package built with Harlune&apos;s firmware files, or choose a real firmware file</source>
        <translation>instale el paquete compilado con los archivos de firmware de Harlune o elija un archivo de firmware real</translation>
    </message>
</context>
<context>
    <name>Notifications</name>
    <message>
        <source>the microphone</source>
        <translation>el micrófono</translation>
    </message>
    <message>
        <source>A firmware update is available for %1</source>
        <translation>Hay una actualización de firmware disponible para %1</translation>
    </message>
    <message>
        <source>Version %1 is ready to install; the microphone has %2.</source>
        <translation>La versión %1 está lista para instalarse; el micrófono tiene la %2.</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Actualizar ahora</translation>
    </message>
    <message>
        <source>Open Harlune Microphone Configuration to update it.</source>
        <translation>Abra la configuración de micrófonos Harlune para actualizarlo.</translation>
    </message>
    <message>
        <source>Update finished</source>
        <translation>Actualización terminada</translation>
    </message>
    <message>
        <source>The firmware of %1 was updated.</source>
        <translation>Se ha actualizado el firmware de %1.</translation>
    </message>
    <message>
        <source>Update failed</source>
        <translation>La actualización ha fallado</translation>
    </message>
    <message>
        <source>The firmware of %1 was not updated.</source>
        <translation>No se ha actualizado el firmware de %1.</translation>
    </message>
    <message>
        <source>systemctl was not found: this computer does not run systemd for its users.</source>
        <translation>No se ha encontrado systemctl: este equipo no ejecuta systemd para sus usuarios.</translation>
    </message>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>No se ha podido iniciar %1: %2</translation>
    </message>
    <message>
        <source>systemctl gave no answer within %1 seconds.</source>
        <translation>systemctl no ha respondido en %1 segundos.</translation>
    </message>
    <message>
        <source>systemctl ended abnormally.</source>
        <translation>systemctl ha terminado de forma anómala.</translation>
    </message>
    <message>
        <source>The update check for a closed program is not installed: it comes with the package.</source>
        <translation>La búsqueda de actualizaciones con el programa cerrado no está instalada: viene con el paquete.</translation>
    </message>
    <message>
        <source>systemctl --user is-enabled failed: %1</source>
        <translation>systemctl --user is-enabled ha fallado: %1</translation>
    </message>
    <message>
        <source>systemctl ended with status %1.</source>
        <translation>systemctl ha terminado con el estado %1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; failed:
%2</source>
        <translation>«%1» ha fallado:
%2</translation>
    </message>
</context>
</TS>
