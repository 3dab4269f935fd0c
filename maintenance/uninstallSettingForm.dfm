object uninstallSetting_Form: TuninstallSetting_Form
  Left = 240
  Top = 150
  BorderStyle = bsSingle
  Caption = 'Uninstall Setting Form'
  ClientHeight = 473
  ClientWidth = 688
  Font.Name = 'MS Sans Serif'
  Font.Size = 8
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  object displayNameFilterLabel: TLabel
    Left = 8
    Top = 12
    Width = 94
    Height = 13
    Caption = 'Display Name Filter'
  end
  object displayNameFilterEdit: TEdit
    Left = 112
    Top = 8
    Width = 217
    Height = 21
    TabOrder = 0
    OnChange = displayNameFilterEditChange
  end
  object uninstallItemCheckListBox: TCheckListBox
    Left = 8
    Top = 36
    Width = 321
    Height = 393
    TabOrder = 1
    OnClick = uninstallItemCheckListBoxClick
  end
  object Label1: TLabel
    Left = 344
    Top = 12
    Width = 71
    Height = 13
    Caption = 'DisplayName : '
  end
  object displayNameLabel: TLabel
    Left = 432
    Top = 12
    Width = 3
    Height = 13
  end
  object Label3: TLabel
    Left = 344
    Top = 36
    Width = 80
    Height = 13
    Caption = 'DisplayVersion : '
  end
  object displayVersionLabel: TLabel
    Left = 432
    Top = 36
    Width = 3
    Height = 13
  end
  object Memo1: TMemo
    Left = 344
    Top = 60
    Width = 337
    Height = 129
    TabOrder = 2
  end
  object Label2: TLabel
    Left = 344
    Top = 200
    Width = 119
    Height = 13
    Caption = 'Current Present Deive '
  end
  object deviceMemo: TMemo
    Left = 344
    Top = 220
    Width = 337
    Height = 209
    ReadOnly = True
    TabOrder = 3
  end
  object closeButton: TButton
    Left = 606
    Top = 440
    Width = 75
    Height = 25
    Caption = 'Close'
    TabOrder = 4
    OnClick = closeButtonClick
  end
end
