<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name></name>
    <message id="ApplicationName">
        <source>Printer Firmware Updater</source>
        <translation>Drucker-Firmware-Aktualisierung</translation>
    </message>
    <message id="WindowTitle">
        <source>Printer Firmware Updater</source>
        <translation>Drucker-Firmware-Aktualisierung</translation>
    </message>
    <message id="DemoApplicationName">
        <source>Printer Firmware Updater (demo with a virtual printer)</source>
        <translation>Drucker-Firmware-Aktualisierung (Demo mit virtuellem Drucker)</translation>
    </message>
    <message id="MenuBarWindow">
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message id="MenuBarItemAboutApp">
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message id="MenuBarItemSurvice">
        <source>Services</source>
        <translation>Dienste</translation>
    </message>
    <message id="MenuBarItemHideApp">
        <source>Hide %1</source>
        <translation>%1 ausblenden</translation>
    </message>
    <message id="MenuBarItemHideOther">
        <source>Hide Others</source>
        <translation>Andere ausblenden</translation>
    </message>
    <message id="MenuBarItemShowAll">
        <source>Show All</source>
        <translation>Alle einblenden</translation>
    </message>
    <message id="MenuBarItemQuiteApp">
        <source>Quit %1</source>
        <translation>%1 beenden</translation>
    </message>
    <message id="MenuBarItemMinimize">
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message id="MenuBarItemZoom">
        <source>Maximize</source>
        <translation>Maximieren</translation>
    </message>
    <message id="MenuBarItemBringAllToFront">
        <source>Bring All to Front</source>
        <translation>Alle nach vorne bringen</translation>
    </message>
    <message id="About_Text">
        <source>Version %1

Updates the firmware of USB inkjet printers.</source>
        <translation>Version %1

Aktualisiert die Firmware von USB-Tintenstrahldruckern.</translation>
    </message>
    <message id="Button_Cancel">
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message id="Button_Back">
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message id="Button_Next">
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message id="Button_Start">
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message id="Button_End">
        <source>Finish</source>
        <translation>Fertig</translation>
    </message>
    <message id="Button_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="Step1_BoxTitle">
        <source>1. Check the printer</source>
        <translation>1. Drucker prüfen</translation>
    </message>
    <message id="Step1_BoxText">
        <source>The updater finds the connected printer and the firmware that fits it.</source>
        <translation>Das Programm sucht den angeschlossenen Drucker und die passende Firmware.</translation>
    </message>
    <message id="Step2_BoxTitle">
        <source>2. Update the firmware</source>
        <translation>2. Firmware aktualisieren</translation>
    </message>
    <message id="Step2_BoxText">
        <source>The new firmware is sent to the printer, which then writes it into its memory.</source>
        <translation>Die neue Firmware wird an den Drucker gesendet, der sie dann in seinen Speicher schreibt.</translation>
    </message>
    <message id="Step3_BoxTitle">
        <source>3. Finish</source>
        <translation>3. Abschließen</translation>
    </message>
    <message id="Step3_BoxText">
        <source>The update is complete and the printer is ready again.</source>
        <translation>Die Aktualisierung ist abgeschlossen und der Drucker ist wieder bereit.</translation>
    </message>
    <message id="Step1_Text">
        <source>Connect the printer to this computer with a USB cable and switch it on. Connect only the printer that you want to update.

Wait until the printer is ready, and do not print while the update runs.

Then click Next.</source>
        <translation>Schließen Sie den Drucker mit einem USB-Kabel an diesen Computer an und schalten Sie ihn ein. Schließen Sie nur den Drucker an, den Sie aktualisieren möchten.

Warten Sie, bis der Drucker bereit ist, und drucken Sie nicht, solange die Aktualisierung läuft.

Klicken Sie dann auf „Weiter“.</translation>
    </message>
    <message id="Step2_Label_001">
        <source>Printer:</source>
        <translation>Drucker:</translation>
    </message>
    <message id="Step2_Label_002">
        <source>Current version:</source>
        <translation>Aktuelle Version:</translation>
    </message>
    <message id="Step2_Label_003">
        <source>New version:</source>
        <translation>Neue Version:</translation>
    </message>
    <message id="Step2_Label_004">
        <source>Sending:</source>
        <translation>Senden:</translation>
    </message>
    <message id="Step2_Label_005">
        <source>0%</source>
        <translation>0 %</translation>
    </message>
    <message id="Step2_Label_006">
        <source>100%</source>
        <translation>100 %</translation>
    </message>
    <message id="Step2_Label_007">
        <source>Writing:</source>
        <translation>Schreiben:</translation>
    </message>
    <message id="Step2_Text_001">
        <source>Click Start to install the new firmware. The update takes a few minutes. Do not switch off the printer or unplug the cable until the updater says that it has finished.</source>
        <translation>Klicken Sie auf „Starten“, um die neue Firmware zu installieren. Die Aktualisierung dauert einige Minuten. Schalten Sie den Drucker nicht aus und ziehen Sie das Kabel nicht ab, bevor das Programm meldet, dass sie abgeschlossen ist.</translation>
    </message>
    <message id="Step2_Text_002">
        <source>Preparing the printer for the update. The printer restarts in update mode; this can take a few minutes.</source>
        <translation>Der Drucker wird auf die Aktualisierung vorbereitet. Er startet im Aktualisierungsmodus neu; das kann einige Minuten dauern.</translation>
    </message>
    <message id="Step2_Text_003">
        <source>Sending the new firmware to the printer. Do not switch off the printer or unplug the cable.</source>
        <translation>Die neue Firmware wird an den Drucker gesendet. Schalten Sie den Drucker nicht aus und ziehen Sie das Kabel nicht ab.</translation>
    </message>
    <message id="Step2_Text_004">
        <source>The printer is writing the new firmware into its memory. Do not switch it off.</source>
        <translation>Der Drucker schreibt die neue Firmware in seinen Speicher. Schalten Sie ihn nicht aus.</translation>
    </message>
    <message id="Step3_Text_001">
        <source>The firmware of the printer has been updated.

Switch the printer off and on again. For the update, the printer's automatic power on and power off were turned off; if you use them, turn them on again in the printer's settings.

Click Finish to close the updater.</source>
        <translation>Die Firmware des Druckers wurde aktualisiert.

Schalten Sie den Drucker aus und wieder ein. Für die Aktualisierung wurde das automatische Ein- und Ausschalten des Druckers abgeschaltet; wenn Sie diese Funktionen nutzen, schalten Sie sie in den Einstellungen des Druckers wieder ein.

Klicken Sie auf „Fertig“, um das Programm zu schließen.</translation>
    </message>
    <message id="Step3_Text_002">
        <source>The firmware of the printer has been updated.

The printer restarts by itself. Wait until it is ready before you print.

Click Finish to close the updater.</source>
        <translation>Die Firmware des Druckers wurde aktualisiert.

Der Drucker startet von selbst neu. Warten Sie, bis er bereit ist, bevor Sie drucken.

Klicken Sie auf „Fertig“, um das Programm zu schließen.</translation>
    </message>
    <message id="PopUp">
        <source>The firmware update has finished successfully.</source>
        <translation>Die Firmware wurde erfolgreich aktualisiert.</translation>
    </message>
    <message id="Error_001">
        <source>The updater needs Linux 2.6.32 or later, and this computer's operating system is older or its version could not be read.

Update the operating system, then start the updater again.

The updater will now close.</source>
        <translation>Das Programm benötigt Linux 2.6.32 oder neuer. Das Betriebssystem dieses Computers ist älter, oder seine Version konnte nicht ermittelt werden.

Aktualisieren Sie das Betriebssystem und starten Sie das Programm dann erneut.

Das Programm wird jetzt beendet.</translation>
    </message>
    <message id="Error_003">
        <source>No printer that is ready for the update was found.

Check that the printer is switched on, shows no error, and is connected to this computer with a USB cable. If another program is using the printer, for example a print job that is still running or another updater, wait until it has finished or close it.

If the printer is still not found, your user account may not be allowed to use the printer. The updater's package installs a rule that allows it:
70-printer-firmware-updater.rules
Make sure that this rule is installed, then unplug the printer's cable and plug it in again.

Then try again.</source>
        <translation>Es wurde kein Drucker gefunden, der für die Aktualisierung bereit ist.

Prüfen Sie, ob der Drucker eingeschaltet ist, keinen Fehler anzeigt und mit einem USB-Kabel an diesen Computer angeschlossen ist. Wenn ein anderes Programm den Drucker verwendet, etwa ein Druckauftrag, der noch läuft, oder ein anderes Aktualisierungsprogramm, warten Sie, bis es fertig ist, oder schließen Sie es.

Wird der Drucker dann immer noch nicht gefunden, darf Ihr Benutzerkonto ihn möglicherweise nicht verwenden. Das Paket des Programms installiert eine Regel, die das erlaubt:
70-printer-firmware-updater.rules
Prüfen Sie, ob diese Regel installiert ist, ziehen Sie dann das USB-Kabel des Druckers ab und stecken Sie es wieder ein.

Versuchen Sie es dann erneut.</translation>
    </message>
    <message id="Error_004">
        <source>More than one printer of this model is connected.

Disconnect all other printers so that only the printer you want to update is connected, then try again.</source>
        <translation>Es ist mehr als ein Drucker dieses Modells angeschlossen.

Trennen Sie alle anderen Drucker vom Computer, sodass nur der Drucker angeschlossen ist, den Sie aktualisieren möchten, und versuchen Sie es dann erneut.</translation>
    </message>
    <message id="Error_006">
        <source>The update could not be carried out: the printer did not respond as expected, or the firmware file does not fit it.

Check that the printer is switched on and connected with the USB cable, switch it off and on again and wait until it is ready. Then start the update again. If this message appears again, download the updater for your printer model again.</source>
        <translation>Die Aktualisierung konnte nicht durchgeführt werden: Der Drucker hat nicht wie erwartet reagiert, oder die Firmware-Datei passt nicht zu ihm.

Prüfen Sie, ob der Drucker eingeschaltet und mit dem USB-Kabel angeschlossen ist, schalten Sie ihn aus und wieder ein und warten Sie, bis er bereit ist. Starten Sie die Aktualisierung dann erneut. Erscheint diese Meldung wieder, laden Sie das Programm für Ihr Druckermodell erneut herunter.</translation>
    </message>
    <message id="Error_007">
        <source>No firmware file that fits this printer was found, or the file is damaged.

The folder "Data" next to the updater must hold the firmware for your printer. Download the updater for your printer model again, then start it again.

The updater will now close.</source>
        <translation>Es wurde keine Firmware-Datei gefunden, die zu diesem Drucker passt, oder die Datei ist beschädigt.

Der Ordner „Data“ neben dem Programm muss die Firmware für Ihren Drucker enthalten. Laden Sie das Programm für Ihr Druckermodell erneut herunter und starten Sie es dann noch einmal.

Das Programm wird jetzt beendet.</translation>
    </message>
    <message id="Error_008">
        <source>Sending the firmware to the printer was interrupted.

Leave the printer connected. Switch it off and on again, then start the updater again to repeat the update.

The updater will now close.</source>
        <translation>Das Senden der Firmware an den Drucker wurde unterbrochen.

Lassen Sie den Drucker angeschlossen. Schalten Sie ihn aus und wieder ein und starten Sie das Programm dann erneut, um die Aktualisierung zu wiederholen.

Das Programm wird jetzt beendet.</translation>
    </message>
    <message id="Error_009">
        <source>The update could not be finished: the printer could not be reached after it restarted in update mode, or it could not finish writing the new firmware.

Leave the printer connected. Switch it off and on again, then start the updater again to repeat the update. If the printer does not start, contact customer support.

The updater will now close.</source>
        <translation>Die Aktualisierung konnte nicht abgeschlossen werden: Der Drucker war nach dem Neustart im Aktualisierungsmodus nicht erreichbar, oder er konnte das Schreiben der neuen Firmware nicht abschließen.

Lassen Sie den Drucker angeschlossen. Schalten Sie ihn aus und wieder ein und starten Sie das Programm dann erneut, um die Aktualisierung zu wiederholen. Wenn der Drucker nicht startet, wenden Sie sich an den Kundendienst.

Das Programm wird jetzt beendet.</translation>
    </message>
    <message id="Error_010">
        <source>Do you want to stop and close the updater?

The printer's firmware has not been changed.</source>
        <translation>Möchten Sie abbrechen und das Programm schließen?

Die Firmware des Druckers wurde nicht verändert.</translation>
    </message>
    <message id="Error_012">
        <source>The printer did not accept the command to switch to update mode.

Check the USB cable, switch the printer off and on again, wait until it is ready, then click Start again.</source>
        <translation>Der Drucker hat den Befehl zum Wechsel in den Aktualisierungsmodus nicht angenommen.

Prüfen Sie das USB-Kabel, schalten Sie den Drucker aus und wieder ein, warten Sie, bis er bereit ist, und klicken Sie dann erneut auf „Starten“.</translation>
    </message>
    <message id="InhibitReason">
        <source>The printer's firmware is being updated. The printer must stay switched on and connected until the update has finished.</source>
        <translation>Die Firmware des Druckers wird aktualisiert. Der Drucker muss eingeschaltet und verbunden bleiben, bis die Aktualisierung abgeschlossen ist.</translation>
    </message>
    <message id="MenuBarItemUpdateHistory">
        <source>Update History…</source>
        <translation>Aktualisierungsverlauf …</translation>
    </message>
    <message id="History_Title">
        <source>Firmware Update History</source>
        <translation>Verlauf der Firmware-Aktualisierungen</translation>
    </message>
    <message id="History_Started">
        <source>Started</source>
        <translation>Begonnen</translation>
    </message>
    <message id="History_Printer">
        <source>Printer</source>
        <translation>Drucker</translation>
    </message>
    <message id="History_SerialNumber">
        <source>Serial number</source>
        <translation>Seriennummer</translation>
    </message>
    <message id="History_VersionBefore">
        <source>Firmware before</source>
        <translation>Firmware vorher</translation>
    </message>
    <message id="History_VersionAfter">
        <source>Firmware after</source>
        <translation>Firmware nachher</translation>
    </message>
    <message id="History_RomFile">
        <source>Firmware file</source>
        <translation>Firmware-Datei</translation>
    </message>
    <message id="History_Result">
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message id="History_Duration">
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message id="History_Empty">
        <source>No firmware update has been recorded yet.</source>
        <translation>Es wurde noch keine Firmware-Aktualisierung aufgezeichnet.</translation>
    </message>
    <message id="History_Unreadable">
        <source>The history could not be read: %1</source>
        <translation>Der Verlauf konnte nicht gelesen werden: %1</translation>
    </message>
    <message id="History_Skipped">
        <source>%1 damaged lines of the history were passed over.</source>
        <translation>%1 beschädigte Zeilen des Verlaufs wurden übergangen.</translation>
    </message>
    <message id="History_Torn">
        <source>The last entry of the history was cut short, probably by a crash or a power cut, and is not shown.</source>
        <translation>Der letzte Eintrag des Verlaufs ist unvollständig, vermutlich wegen eines Absturzes oder Stromausfalls, und wird nicht angezeigt.</translation>
    </message>
</context>
</TS>
