object installCompleteForm: TinstallCompleteForm
  Left = 340
  Top = 263
  BorderStyle = bsDialog
  Caption = 'Message'
  ClientHeight = 134
  ClientWidth = 333
  Constraints.MinHeight = 33
  Constraints.MinWidth = 270
  Font.Name = 'MS Sans Serif'
  Font.Size = 8
  Position = poScreenCenter
  Scaled = False
  OnCreate = FormCreate
  object completeMsgStaticText: TStaticText
    Left = 0
    Top = 21
    Width = 329
    Height = 36
    Alignment = taCenter
    AutoSize = False
    Font.Name = 'MS Sans Serif'
    Font.Size = 8
    Font.Style = [fsBold]
    TabOrder = 2
  end
  object okButton: TButton
    Left = 44
    Top = 88
    Width = 75
    Height = 25
    Caption = 'OK'
    Font.Name = 'MS Sans Serif'
    Font.Size = 8
    Font.Style = [fsBold]
    TabOrder = 0
    OnClick = suitempokButtonClick
  end
  object noButton: TButton
    Left = 208
    Top = 88
    Width = 75
    Height = 25
    Caption = 'No'
    Font.Name = 'MS Sans Serif'
    Font.Size = 8
    Font.Style = [fsBold]
    TabOrder = 1
    OnClick = suitempcancelButtonClick
  end
end
