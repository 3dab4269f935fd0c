object confirmUpDownGradeForm: TconfirmUpDownGradeForm
  Left = 245
  Top = 108
  BorderStyle = bsDialog
  Caption = 'Dialog'
  ClientHeight = 213
  ClientWidth = 485
  Font.Name = 'MS Sans Serif'
  Font.Size = 8
  Position = poScreenCenter
  object Bevel1: TBevel
    Left = 8
    Top = 8
    Width = 469
    Height = 161
    Shape = bsFrame
  end
  object pcVerInfoLabel: TLabel
    Left = 24
    Top = 28
    Width = 72
    Height = 13
    Caption = 'pcVerInfoLabel'
  end
  object installVerLabel: TLabel
    Left = 24
    Top = 88
    Width = 72
    Height = 13
    Caption = 'installVerLabel'
  end
  object confirmMsgLabel: TLabel
    Left = 24
    Top = 144
    Width = 105
    Height = 14
    Caption = 'confirmMsgLabel'
    Font.Name = 'Tahoma'
    Font.Size = 9
    Font.Style = [fsBold]
  end
  object OKBtn: TButton
    Left = 72
    Top = 180
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
    OnClick = OKBtnClick
  end
  object CancelBtn: TButton
    Left = 349
    Top = 180
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 1
    OnClick = CancelBtnClick
  end
end
