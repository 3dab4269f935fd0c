object infFileInfo_Form: TinfFileInfo_Form
  Left = 200
  Top = 110
  BorderStyle = bsSingle
  Caption = 'Inf File Information'
  ClientHeight = 489
  ClientWidth = 697
  Font.Name = 'MS Sans Serif'
  Font.Size = 8
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  object packagePopupMenu: TPopupMenu
    OnPopup = packagePopupMenuPopup
    object installDriverMenu: TMenuItem
      Caption = 'Install Driver'
      OnClick = installDriverMenuClick
    end
  end
  object drvStorePopupMenu: TPopupMenu
    OnPopup = drvStorePopupMenuPopup
    object removeFromDriveStoreMenu: TMenuItem
      Caption = 'Uninstall From Driver Store'
      OnClick = removeFromDriveStoreMenuClick
    end
  end
  object infFilesLabel: TLabel
    Left = 8
    Top = 8
    Width = 90
    Height = 13
    Caption = 'Inf File List Box'
  end
  object infFilesListBox: TListBox
    Left = 8
    Top = 24
    Width = 337
    Height = 177
    PopupMenu = packagePopupMenu
    TabOrder = 0
    OnClick = infFilesListBoxClick
  end
  object infVidPidMemo: TMemo
    Left = 8
    Top = 208
    Width = 337
    Height = 113
    TabOrder = 1
  end
  object os32SupportLabel: TLabel
    Left = 8
    Top = 328
    Width = 160
    Height = 13
    Caption = 'Os32 Message'
  end
  object os64SupportLabel: TLabel
    Left = 184
    Top = 328
    Width = 160
    Height = 13
    Caption = 'Os64 Message :'
  end
  object drvDateLabel: TLabel
    Left = 8
    Top = 348
    Width = 160
    Height = 13
    Caption = 'Driver Date :'
  end
  object drvVersionLabel: TLabel
    Left = 184
    Top = 348
    Width = 160
    Height = 13
    Caption = 'Driver Version : '
  end
  object Label1: TLabel
    Left = 352
    Top = 8
    Width = 90
    Height = 13
    Caption = 'Driver Store List'
  end
  object driverStoreListBox: TListBox
    Left = 352
    Top = 24
    Width = 337
    Height = 177
    PopupMenu = drvStorePopupMenu
    TabOrder = 2
    OnClick = driverStoreListBoxClick
  end
  object driverStoreInfMemo: TMemo
    Left = 352
    Top = 208
    Width = 337
    Height = 113
    TabOrder = 3
  end
  object drvStoreOs32SupportLabel: TLabel
    Left = 352
    Top = 328
    Width = 160
    Height = 13
    Caption = 'Os32 Message'
  end
  object drvStoreOs64SupportLabel: TLabel
    Left = 528
    Top = 328
    Width = 160
    Height = 13
    Caption = 'Os64 Message :'
  end
  object drvStoreDrvDateLabel: TLabel
    Left = 352
    Top = 348
    Width = 160
    Height = 13
    Caption = 'Driver Date :'
  end
  object drvStoreDrvVersionLabel: TLabel
    Left = 528
    Top = 348
    Width = 160
    Height = 13
    Caption = 'Driver Version : '
  end
  object packageFilterGroupBox: TGroupBox
    Left = 8
    Top = 372
    Width = 337
    Height = 73
    Caption = 'Package Inf File Filter'
    TabOrder = 4
    object packageDeviceExistCheckBox: TCheckBox
      Left = 8
      Top = 20
      Width = 97
      Height = 17
      Caption = 'Device Exist'
      TabOrder = 0
      OnClick = packageDeviceExistCheckBoxClick
    end
    object Label2: TLabel
      Left = 8
      Top = 48
      Width = 150
      Height = 13
      Caption = 'Filter VID/PID in Inf List Box'
    end
    object packageSearchVidPidEdit: TEdit
      Left = 168
      Top = 44
      Width = 161
      Height = 21
      TabOrder = 1
      OnChange = packageSearchVidPidEditChange
    end
  end
  object GroupBox1: TGroupBox
    Left = 352
    Top = 372
    Width = 337
    Height = 73
    Caption = 'Driver Store Filter'
    TabOrder = 5
    object drvStoreDeviceExistCheckBox: TCheckBox
      Left = 8
      Top = 20
      Width = 97
      Height = 17
      Caption = 'Device Exist'
      TabOrder = 0
      OnClick = drvStoreDeviceExistCheckBoxClick
    end
    object Label3: TLabel
      Left = 8
      Top = 48
      Width = 150
      Height = 13
      Caption = 'Filter VID/PID in Inf List Box'
    end
    object drvStoreSearchVidPidEdit: TEdit
      Left = 168
      Top = 44
      Width = 161
      Height = 21
      TabOrder = 1
      OnChange = drvStoreSearchVidPidEditChange
    end
  end
  object okButton: TButton
    Left = 614
    Top = 456
    Width = 75
    Height = 25
    Caption = 'OK'
    TabOrder = 6
    OnClick = okButtonClick
  end
end
