<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="ApplicationName">
        <source>Printer Firmware Updater</source>
        <translation>Printer Firmware Updater</translation>
    </message>
    <message id="WindowTitle">
        <source>Printer Firmware Updater</source>
        <translation>Printer Firmware Updater</translation>
    </message>
    <message id="DemoApplicationName">
        <source>Printer Firmware Updater (demo with a virtual printer)</source>
        <translation>Printer Firmware Updater (demo with a virtual printer)</translation>
    </message>
    <message id="MenuBarWindow">
        <source>Window</source>
        <translation>Window</translation>
    </message>
    <message id="MenuBarItemAboutApp">
        <source>About %1</source>
        <translation>About %1</translation>
    </message>
    <message id="MenuBarItemSurvice">
        <source>Services</source>
        <translation>Services</translation>
    </message>
    <message id="MenuBarItemHideApp">
        <source>Hide %1</source>
        <translation>Hide %1</translation>
    </message>
    <message id="MenuBarItemHideOther">
        <source>Hide Others</source>
        <translation>Hide Others</translation>
    </message>
    <message id="MenuBarItemShowAll">
        <source>Show All</source>
        <translation>Show All</translation>
    </message>
    <message id="MenuBarItemQuiteApp">
        <source>Quit %1</source>
        <translation>Quit %1</translation>
    </message>
    <message id="MenuBarItemMinimize">
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message id="MenuBarItemZoom">
        <source>Maximize</source>
        <translation>Maximize</translation>
    </message>
    <message id="MenuBarItemBringAllToFront">
        <source>Bring All to Front</source>
        <translation>Bring All to Front</translation>
    </message>
    <message id="About_Text">
        <source>Version %1

Updates the firmware of USB inkjet printers.</source>
        <translation>Version %1

Updates the firmware of USB inkjet printers.</translation>
    </message>
    <message id="Button_Cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="Button_Back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="Button_Next">
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message id="Button_Start">
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message id="Button_End">
        <source>Finish</source>
        <translation>Finish</translation>
    </message>
    <message id="Button_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="Step1_BoxTitle">
        <source>1. Check the printer</source>
        <translation>1. Check the printer</translation>
    </message>
    <message id="Step1_BoxText">
        <source>The updater finds the connected printer and the firmware that fits it.</source>
        <translation>The updater finds the connected printer and the firmware that fits it.</translation>
    </message>
    <message id="Step2_BoxTitle">
        <source>2. Update the firmware</source>
        <translation>2. Update the firmware</translation>
    </message>
    <message id="Step2_BoxText">
        <source>The new firmware is sent to the printer, which then writes it into its memory.</source>
        <translation>The new firmware is sent to the printer, which then writes it into its memory.</translation>
    </message>
    <message id="Step3_BoxTitle">
        <source>3. Finish</source>
        <translation>3. Finish</translation>
    </message>
    <message id="Step3_BoxText">
        <source>The update is complete and the printer is ready again.</source>
        <translation>The update is complete and the printer is ready again.</translation>
    </message>
    <message id="Step1_Text">
        <source>Connect the printer to this computer with a USB cable and switch it on. Connect only the printer that you want to update.

Wait until the printer is ready, and do not print while the update runs.

Then click Next.</source>
        <translation>Connect the printer to this computer with a USB cable and switch it on. Connect only the printer that you want to update.

Wait until the printer is ready, and do not print while the update runs.

Then click Next.</translation>
    </message>
    <message id="Step2_Label_001">
        <source>Printer:</source>
        <translation>Printer:</translation>
    </message>
    <message id="Step2_Label_002">
        <source>Current version:</source>
        <translation>Current version:</translation>
    </message>
    <message id="Step2_Label_003">
        <source>New version:</source>
        <translation>New version:</translation>
    </message>
    <message id="Step2_Label_004">
        <source>Sending:</source>
        <translation>Sending:</translation>
    </message>
    <message id="Step2_Label_005">
        <source>0%</source>
        <translation>0%</translation>
    </message>
    <message id="Step2_Label_006">
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message id="Step2_Label_007">
        <source>Writing:</source>
        <translation>Writing:</translation>
    </message>
    <message id="Step2_Text_001">
        <source>Click Start to install the new firmware. The update takes a few minutes. Do not switch off the printer or unplug the cable until the updater says that it has finished.</source>
        <translation>Click Start to install the new firmware. The update takes a few minutes. Do not switch off the printer or unplug the cable until the updater says that it has finished.</translation>
    </message>
    <message id="Step2_Text_002">
        <source>Preparing the printer for the update. The printer restarts in update mode; this can take a few minutes.</source>
        <translation>Preparing the printer for the update. The printer restarts in update mode; this can take a few minutes.</translation>
    </message>
    <message id="Step2_Text_003">
        <source>Sending the new firmware to the printer. Do not switch off the printer or unplug the cable.</source>
        <translation>Sending the new firmware to the printer. Do not switch off the printer or unplug the cable.</translation>
    </message>
    <message id="Step2_Text_004">
        <source>The printer is writing the new firmware into its memory. Do not switch it off.</source>
        <translation>The printer is writing the new firmware into its memory. Do not switch it off.</translation>
    </message>
    <message id="Step3_Text_001">
        <source>The firmware of the printer has been updated.

Switch the printer off and on again. For the update, the printer's automatic power on and power off were turned off; if you use them, turn them on again in the printer's settings.

Click Finish to close the updater.</source>
        <translation>The firmware of the printer has been updated.

Switch the printer off and on again. For the update, the printer's automatic power on and power off were turned off; if you use them, turn them on again in the printer's settings.

Click Finish to close the updater.</translation>
    </message>
    <message id="Step3_Text_002">
        <source>The firmware of the printer has been updated.

The printer restarts by itself. Wait until it is ready before you print.

Click Finish to close the updater.</source>
        <translation>The firmware of the printer has been updated.

The printer restarts by itself. Wait until it is ready before you print.

Click Finish to close the updater.</translation>
    </message>
    <message id="PopUp">
        <source>The firmware update has finished successfully.</source>
        <translation>The firmware update has finished successfully.</translation>
    </message>
    <message id="Error_001">
        <source>The updater needs Linux 2.6.32 or later, and this computer's operating system is older or its version could not be read.

Update the operating system, then start the updater again.

The updater will now close.</source>
        <translation>The updater needs Linux 2.6.32 or later, and this computer's operating system is older or its version could not be read.

Update the operating system, then start the updater again.

The updater will now close.</translation>
    </message>
    <message id="Error_003">
        <source>No printer that is ready for the update was found.

Check that the printer is switched on, shows no error, and is connected to this computer with a USB cable. If another program is using the printer, for example a print job that is still running or another updater, wait until it has finished or close it.

If the printer is still not found, your user account may not be allowed to use the printer. The updater's package installs a rule that allows it:
70-printer-firmware-updater.rules
Make sure that this rule is installed, then unplug the printer's cable and plug it in again.

Then try again.</source>
        <translation>No printer that is ready for the update was found.

Check that the printer is switched on, shows no error, and is connected to this computer with a USB cable. If another program is using the printer, for example a print job that is still running or another updater, wait until it has finished or close it.

If the printer is still not found, your user account may not be allowed to use the printer. The updater's package installs a rule that allows it:
70-printer-firmware-updater.rules
Make sure that this rule is installed, then unplug the printer's cable and plug it in again.

Then try again.</translation>
    </message>
    <message id="Error_004">
        <source>More than one printer of this model is connected.

Disconnect all other printers so that only the printer you want to update is connected, then try again.</source>
        <translation>More than one printer of this model is connected.

Disconnect all other printers so that only the printer you want to update is connected, then try again.</translation>
    </message>
    <message id="Error_006">
        <source>The update could not be carried out: the printer did not respond as expected, or the firmware file does not fit it.

Check that the printer is switched on and connected with the USB cable, switch it off and on again and wait until it is ready. Then start the update again. If this message appears again, download the updater for your printer model again.</source>
        <translation>The update could not be carried out: the printer did not respond as expected, or the firmware file does not fit it.

Check that the printer is switched on and connected with the USB cable, switch it off and on again and wait until it is ready. Then start the update again. If this message appears again, download the updater for your printer model again.</translation>
    </message>
    <message id="Error_007">
        <source>No firmware file that fits this printer was found, or the file is damaged.

The folder "Data" next to the updater must hold the firmware for your printer. Download the updater for your printer model again, then start it again.

The updater will now close.</source>
        <translation>No firmware file that fits this printer was found, or the file is damaged.

The folder "Data" next to the updater must hold the firmware for your printer. Download the updater for your printer model again, then start it again.

The updater will now close.</translation>
    </message>
    <message id="Error_008">
        <source>Sending the firmware to the printer was interrupted.

Leave the printer connected. Switch it off and on again, then start the updater again to repeat the update.

The updater will now close.</source>
        <translation>Sending the firmware to the printer was interrupted.

Leave the printer connected. Switch it off and on again, then start the updater again to repeat the update.

The updater will now close.</translation>
    </message>
    <message id="Error_009">
        <source>The update could not be finished: the printer could not be reached after it restarted in update mode, or it could not finish writing the new firmware.

Leave the printer connected. Switch it off and on again, then start the updater again to repeat the update. If the printer does not start, contact customer support.

The updater will now close.</source>
        <translation>The update could not be finished: the printer could not be reached after it restarted in update mode, or it could not finish writing the new firmware.

Leave the printer connected. Switch it off and on again, then start the updater again to repeat the update. If the printer does not start, contact customer support.

The updater will now close.</translation>
    </message>
    <message id="Error_010">
        <source>Do you want to stop and close the updater?

The printer's firmware has not been changed.</source>
        <translation>Do you want to stop and close the updater?

The printer's firmware has not been changed.</translation>
    </message>
    <message id="Error_012">
        <source>The printer did not accept the command to switch to update mode.

Check the USB cable, switch the printer off and on again, wait until it is ready, then click Start again.</source>
        <translation>The printer did not accept the command to switch to update mode.

Check the USB cable, switch the printer off and on again, wait until it is ready, then click Start again.</translation>
    </message>
    <message id="InhibitReason">
        <source>The printer's firmware is being updated. The printer must stay switched on and connected until the update has finished.</source>
        <translation>The printer's firmware is being updated. The printer must stay switched on and connected until the update has finished.</translation>
    </message>
    <message id="MenuBarItemUpdateHistory">
        <source>Update History…</source>
        <translation>Update History…</translation>
    </message>
    <message id="History_Title">
        <source>Firmware Update History</source>
        <translation>Firmware Update History</translation>
    </message>
    <message id="History_Started">
        <source>Started</source>
        <translation>Started</translation>
    </message>
    <message id="History_Printer">
        <source>Printer</source>
        <translation>Printer</translation>
    </message>
    <message id="History_SerialNumber">
        <source>Serial number</source>
        <translation>Serial number</translation>
    </message>
    <message id="History_VersionBefore">
        <source>Firmware before</source>
        <translation>Firmware before</translation>
    </message>
    <message id="History_VersionAfter">
        <source>Firmware after</source>
        <translation>Firmware after</translation>
    </message>
    <message id="History_RomFile">
        <source>Firmware file</source>
        <translation>Firmware file</translation>
    </message>
    <message id="History_Result">
        <source>Result</source>
        <translation>Result</translation>
    </message>
    <message id="History_Duration">
        <source>Duration</source>
        <translation>Duration</translation>
    </message>
    <message id="History_Empty">
        <source>No firmware update has been recorded yet.</source>
        <translation>No firmware update has been recorded yet.</translation>
    </message>
    <message id="History_Unreadable">
        <source>The history could not be read: %1</source>
        <translation>The history could not be read: %1</translation>
    </message>
    <message id="History_Skipped">
        <source>%1 damaged lines of the history were passed over.</source>
        <translation>%1 damaged lines of the history were passed over.</translation>
    </message>
    <message id="History_Torn">
        <source>The last entry of the history was cut short, probably by a crash or a power cut, and is not shown.</source>
        <translation>The last entry of the history was cut short, probably by a crash or a power cut, and is not shown.</translation>
    </message>
</context>
</TS>
