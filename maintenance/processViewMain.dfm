object viewProcessForm: TviewProcessForm
  Left = 220
  Top = 130
  BorderStyle = bsSingle
  Caption = 'View Process'
  ClientHeight = 461
  ClientWidth = 692
  Font.Name = 'MS Sans Serif'
  Font.Size = 8
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  object PopupMenu1: TPopupMenu
    object StopProcessMenu: TMenuItem
      Caption = 'Stop Process'
      OnClick = StopProcessMenuClick
    end
  end
  object processIdListView: TListView
    Left = 8
    Top = 8
    Width = 281
    Height = 401
    GridLines = True
    HideSelection = False
    PopupMenu = PopupMenu1
    ReadOnly = True
    RowSelect = True
    TabOrder = 0
    ViewStyle = vsReport
    OnChange = processIdListViewChange
  end
  object threadListBox: TListBox
    Left = 296
    Top = 8
    Width = 121
    Height = 401
    TabOrder = 1
  end
  object moduleListBox: TListBox
    Left = 424
    Top = 8
    Width = 261
    Height = 401
    TabOrder = 2
  end
  object mceNoFullScreenButton: TButton
    Left = 8
    Top = 424
    Width = 129
    Height = 25
    Caption = 'MCE No Full Screen'
    TabOrder = 3
    OnClick = mceNoFullScreenButtonClick
  end
  object mceRestoreButton: TButton
    Left = 144
    Top = 424
    Width = 129
    Height = 25
    Caption = 'MCE Restore'
    TabOrder = 4
    OnClick = mceRestoreButtonClick
  end
end
