object setupMain_Form: TsetupMain_Form
  Left = 192
  Top = 107
  BorderStyle = bsSingle
  Caption = 'Setup Form'
  ClientHeight = 124
  ClientWidth = 515
  Font.Name = 'MS Sans Serif'
  Font.Size = 8
  KeyPreview = True
  Position = poScreenCenter
  OnCloseQuery = FormCloseQuery
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnKeyDown = FormKeyDown
  object exeMsgLabel: TLabel
    Left = 8
    Top = 8
    Width = 499
    Height = 16
    Alignment = taCenter
    AutoSize = False
    Font.Name = 'MS Sans Serif'
    Font.Size = 8
    Font.Style = [fsBold]
  end
  object uninstallButton: TButton
    Left = 216
    Top = 88
    Width = 75
    Height = 25
    Caption = 'Uninstall'
    TabOrder = 0
    OnClick = uninstallButtonClick
  end
  object installButton: TButton
    Left = 44
    Top = 88
    Width = 75
    Height = 25
    Caption = 'Install'
    TabOrder = 1
    OnClick = installButtonClick
  end
  object exitButton: TButton
    Left = 384
    Top = 88
    Width = 75
    Height = 25
    Caption = 'Exit'
    TabOrder = 2
    OnClick = exitButtonClick
  end
  object installAnimate: TAnimate
    Left = 120
    Top = 22
    Width = 272
    Height = 60
    CommonAVI = aviCopyFiles
    StopFrame = 22
    Visible = False
  end
  object Timer1: TTimer
    OnTimer = Timer1Timer
  end
  object rsStorage1: TrsStorage
    Active = False
    StorageData = rsIniData1
    Encryptor = rsAesEncryptor1
    Options = []
  end
  object rsIniData1: TrsIniData
    FileName = 'Vornel.vnx'
    FileDir = fdCustom
    Unicode = True
    Options = []
  end
  object rsAesEncryptor1: TrsAesEncryptor
  end
end
