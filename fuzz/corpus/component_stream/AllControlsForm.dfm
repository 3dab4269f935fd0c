object AllControls: TAllControlsForm
  Left = 192
  Top = 107
  BorderStyle = bsDialog
  Caption = 'Every control'
  ClientHeight = 420
  ClientWidth = 640
  Font.Name = 'Tahoma'
  Font.Size = 9
  KeyPreview = True
  PopupMenu = FormMenu
  Position = poScreenCenter
  OnClose = FormClose
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  object titleLabel: TLabel
    Left = 8
    Top = 8
    Width = 300
    Height = 16
    Caption = 'Bold title with a ''quote'' and '#13#10'a second line'
    Font.Color = clNavy
    Font.Style = [fsBold, fsUnderline]
    WordWrap = True
  end
  object infoText: TStaticText
    Left = 8
    Top = 28
    Width = 200
    Height = 17
    Alignment = taCenter
    AutoSize = False
    Caption = 'Static'
    TabOrder = 0
  end
  object okButton: TButton
    Left = 472
    Top = 384
    Width = 75
    Height = 25
    Anchors = [akRight, akBottom]
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
    OnClick = okButtonClick
  end
  object nameEdit: TEdit
    Left = 8
    Top = 52
    Width = 121
    Height = 21
    MaxLength = 40
    TabOrder = 2
    Text = 'default name'
    OnChange = nameEditChange
  end
  object notesMemo: TMemo
    Left = 8
    Top = 80
    Width = 185
    Height = 89
    Lines.Strings = (
      'first line'
      ''
      'third line')
    ReadOnly = True
    TabOrder = 3
    WordWrap = False
  end
  object silentCheck: TCheckBox
    Left = 8
    Top = 176
    Width = 97
    Height = 17
    Caption = 'Silent'
    Checked = True
    TabOrder = 4
    OnClick = silentCheckClick
  end
  object restartGroup: TGroupBox
    Left = 208
    Top = 28
    Width = 185
    Height = 105
    Caption = 'Os Restart Type'
    TabOrder = 5
    object noRestartRadio: TRadioButton
      Left = 8
      Top = 16
      Width = 113
      Height = 17
      Caption = 'None'
      TabOrder = 0
    end
    object askRestartRadio: TRadioButton
      Left = 8
      Top = 40
      Width = 113
      Height = 17
      Caption = 'Ask'
      Checked = True
      TabOrder = 1
    end
  end
  object stepList: TListBox
    Left = 400
    Top = 8
    Width = 121
    Height = 97
    ItemIndex = 1
    Items.Strings = (
      'Install_Step_1'
      'Install_Step_2')
    TabOrder = 6
    OnClick = stepListClick
  end
  object optionList: TCheckListBox
    Left = 400
    Top = 112
    Width = 121
    Height = 65
    Items.Strings = (
      'alpha'
      'beta')
    TabOrder = 7
    OnClickCheck = optionListClickCheck
  end
  object kindCombo: TComboBox
    Left = 8
    Top = 200
    Width = 145
    Height = 21
    ItemIndex = 2
    Items.Strings = (
      'MSI'
      'DPInst'
      'Setup')
    Style = csDropDownList
    TabOrder = 8
    Text = 'Setup'
    OnChange = kindComboChange
  end
  object pages: TPageControl
    Left = 160
    Top = 200
    Width = 289
    Height = 129
    ActivePage = secondSheet
    TabOrder = 9
    OnChange = pagesChange
    object firstSheet: TTabSheet
      Caption = 'General'
      TabOrder = 0
      object firstBevel: TBevel
        Left = 4
        Top = 4
        Width = 200
        Height = 2
        Shape = bsTopLine
      end
    end
    object secondSheet: TTabSheet
      Caption = 'Hidden'
      TabOrder = 1
      TabVisible = False
    end
  end
  object osTabs: TTabControl
    Left = 456
    Top = 200
    Width = 177
    Height = 65
    TabIndex = 1
    TabOrder = 10
    Tabs.Strings = (
      'Win7'
      'Win10')
    OnChange = osTabsChange
  end
  object programList: TListView
    Left = 8
    Top = 232
    Width = 145
    Height = 97
    Columns = <
      item
        Caption = 'Name'
        Width = 80
      end
      item
        Caption = 'Version'
      end>
    GridLines = True
    ReadOnly = True
    RowSelect = True
    TabOrder = 11
    ViewStyle = vsReport
    OnChange = programListChange
  end
  object copyAnimate: TAnimate
    Left = 456
    Top = 272
    Width = 80
    Height = 50
    CommonAVI = aviCopyFiles
    StopFrame = 34
    TabOrder = 12
    Visible = False
  end
  object pollTimer: TTimer
    Enabled = False
    Interval = 250
    OnTimer = pollTimerTimer
  end
  object FormMenu: TPopupMenu
    OnPopup = FormMenuPopup
    object renameItem: TMenuItem
      Caption = 'Rename'
      OnClick = renameItemClick
    end
    object separatorItem: TMenuItem
      Caption = '-'
    end
    object pasteItem: TMenuItem
      Caption = 'Paste'
      Enabled = False
    end
  end
  object openDialog: TOpenDialog
    DefaultExt = 'inf'
    Filter = 'INF files|*.inf|All files|*.*'
    Title = 'Choose an INF file'
  end
end
