; Inno Setup 6 script of the Windows installer (see docs/windows.md):
;   iscc /DVersion=2.73 /DSourceDir=C:\b2b\deploy packaging\windows\b2b.iss
; SourceDir is the folder windeployqt and the library DLLs were gathered in.

#ifndef Version
  #error Version is required: iscc /DVersion=<project version>
#endif
#ifndef SourceDir
  #error SourceDir is required: the deployed program's folder
#endif

[Setup]
AppId={{6C1B7A52-3F0E-4E8B-9A51-0B2D4C7E9F13}
AppName=Velora Oto B2B
AppVersion={#Version}
AppPublisher=Velora Oto Yedek Parça San. ve Tic. A.Ş.
DefaultDirName={autopf}\Velora Oto B2B
DefaultGroupName=Velora Oto B2B
UninstallDisplayIcon={app}\b2b.exe
OutputBaseFilename=B2B-Kurulum-{#Version}
Compression=lzma2
SolidCompression=yes
ArchitecturesAllowed=x64compatible
ArchitecturesInstallIn64BitMode=x64compatible
PrivilegesRequired=admin
WizardStyle=modern

[Languages]
Name: "turkish"; MessagesFile: "compiler:Languages\Turkish.isl"
Name: "english"; MessagesFile: "compiler:Default.isl"

[Tasks]
Name: "desktopicon"; Description: "{cm:CreateDesktopIcon}"; GroupDescription: "{cm:AdditionalIcons}"; Flags: unchecked

[Files]
; The program, Qt and the libraries, as windeployqt and the DLL copy left them.
Source: "{#SourceDir}\*"; DestDir: "{app}"; Excludes: "b2b.ini"; Flags: ignoreversion recursesubdirs createallsubdirs
; The installation's settings are kept when the program is updated or removed.
Source: "{#SourceDir}\b2b.ini"; DestDir: "{app}"; Flags: onlyifdoesntexist uninsneveruninstall skipifsourcedoesntexist

[Icons]
Name: "{group}\Velora Oto B2B"; Filename: "{app}\b2b.exe"
Name: "{group}\{cm:UninstallProgram,Velora Oto B2B}"; Filename: "{uninstallexe}"
Name: "{autodesktop}\Velora Oto B2B"; Filename: "{app}\b2b.exe"; Tasks: desktopicon

[Run]
Filename: "{app}\b2b.exe"; Description: "{cm:LaunchProgram,Velora Oto B2B}"; Flags: nowait postinstall skipifsilent
