object setupOption_Form: TsetupOption_Form
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'setupOption_Form'
  ClientHeight = 640
  ClientWidth = 900
  Font.Name = 'MS Sans Serif'
  Font.Size = 8
  Position = poOwnerFormCenter
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  object setupCaptionLabel: TLabel
    Left = 8
    Top = 8
    Width = 78
    Height = 13
    Caption = 'Setup Caption'
  end
  object setupCaptionEdit: TEdit
    Left = 8
    Top = 24
    Width = 250
    Height = 21
    TabOrder = 0
  end
  object cmdParamLabel: TLabel
    Left = 270
    Top = 8
    Width = 200
    Height = 13
    Caption = 'Default Vornel.exe Cmd Line Param'
  end
  object cmdParamEdit: TEdit
    Left = 270
    Top = 24
    Width = 250
    Height = 21
    TabOrder = 1
  end
  object mainFormVisibleCheckBox: TCheckBox
    Left = 8
    Top = 56
    Width = 160
    Height = 17
    Caption = 'Main Form Visible'
    TabOrder = 2
  end
  object saveTextIniFileCheckBox: TCheckBox
    Left = 8
    Top = 76
    Width = 160
    Height = 17
    Caption = 'Save Text INI File'
    TabOrder = 3
  end
  object outputDebuMsgCheckBox: TCheckBox
    Left = 8
    Top = 96
    Width = 160
    Height = 17
    Caption = 'Output Debug Message'
    TabOrder = 4
  end
  object osRestartTypeRadioGroup: TGroupBox
    Left = 270
    Top = 52
    Width = 250
    Height = 64
    Caption = 'Os Restart Type'
    TabOrder = 5
  end
  object osNoRestartRadioButton: TRadioButton
    Left = 280
    Top = 70
    Width = 110
    Height = 17
    Caption = 'No Restart'
    TabOrder = 6
  end
  object osForceRestartRadioButton: TRadioButton
    Left = 280
    Top = 92
    Width = 110
    Height = 17
    Caption = 'Force Restart'
    TabOrder = 7
  end
  object osRestartIfRequiredRadioButton: TRadioButton
    Left = 400
    Top = 70
    Width = 110
    Height = 17
    Caption = 'If Required'
    TabOrder = 8
  end
  object osTabControl: TTabControl
    Left = 8
    Top = 124
    Width = 884
    Height = 508
    TabOrder = 9
    OnChange = osTabControlChange
    object installItemsRadioButton: TRadioButton
      Left = 8
      Top = 28
      Width = 220
      Height = 17
      Caption = 'Install Click Run following Steps'
      TabOrder = 0
      OnClick = installUninstallItemsRadioButtonClick
    end
    object uninstallItemsRadioButton: TRadioButton
      Left = 8
      Top = 48
      Width = 220
      Height = 17
      Caption = 'UnInstall Click Run following Steps'
      TabOrder = 1
      OnClick = installUninstallItemsRadioButtonClick
    end
    object maxStepLabel: TLabel
      Left = 8
      Top = 72
      Width = 96
      Height = 13
      Caption = 'Max Step Number :'
    end
    object maxStepEdit: TEdit
      Left = 110
      Top = 68
      Width = 50
      Height = 21
      TabOrder = 2
      Text = '6'
    end
    object itemListBox: TListBox
      Left = 8
      Top = 96
      Width = 220
      Height = 404
      PopupMenu = PopupMenu1
      TabOrder = 3
      OnClick = itemListBoxClick
    end
    object installTypeGroupBox: TGroupBox
      Left = 236
      Top = 24
      Width = 400
      Height = 132
      Caption = 'Install / UnInstall Type'
      TabOrder = 4
      object msiInstRadioButton: TRadioButton
        Left = 8
        Top = 16
        Width = 188
        Height = 17
        Caption = 'MSI Inst'
        TabOrder = 0
        OnClick = setupTypeRadioButtonClick
      end
      object msiUnInstRadioButton: TRadioButton
        Left = 8
        Top = 32
        Width = 188
        Height = 17
        Caption = 'MSI UnInst'
        TabOrder = 1
        OnClick = setupTypeRadioButtonClick
      end
      object DPInstInstRadioButton: TRadioButton
        Left = 8
        Top = 48
        Width = 188
        Height = 17
        Caption = 'DPInst Inst'
        TabOrder = 2
        OnClick = setupTypeRadioButtonClick
      end
      object DPInstUnInstRadioButton: TRadioButton
        Left = 8
        Top = 64
        Width = 188
        Height = 17
        Caption = 'DPInst UnInst'
        TabOrder = 3
        OnClick = setupTypeRadioButtonClick
      end
      object autoDPInstRadioButton: TRadioButton
        Left = 8
        Top = 80
        Width = 188
        Height = 17
        Caption = 'Auto DPInst'
        TabOrder = 4
        OnClick = setupTypeRadioButtonClick
      end
      object autoUnDPInstRadioButton: TRadioButton
        Left = 8
        Top = 96
        Width = 188
        Height = 17
        Caption = 'Auto UnDPInst'
        TabOrder = 5
        OnClick = setupTypeRadioButtonClick
      end
      object setupExeRadioButton: TRadioButton
        Left = 8
        Top = 112
        Width = 188
        Height = 17
        Caption = 'Setup Exe '
        TabOrder = 6
        OnClick = setupTypeRadioButtonClick
      end
      object unSetupExeRadioButton: TRadioButton
        Left = 204
        Top = 16
        Width = 188
        Height = 17
        Caption = 'UnSetup Exe'
        TabOrder = 7
        OnClick = setupTypeRadioButtonClick
      end
      object hotFixExeRadioButton: TRadioButton
        Left = 204
        Top = 32
        Width = 188
        Height = 17
        Caption = 'Windows Hot Fix '
        TabOrder = 8
        OnClick = setupTypeRadioButtonClick
      end
      object unHotFixExeRadioButton: TRadioButton
        Left = 204
        Top = 48
        Width = 188
        Height = 17
        Caption = 'UnInst Hot Fix'
        TabOrder = 9
        OnClick = setupTypeRadioButtonClick
      end
      object setupCmdLineRadioButton: TRadioButton
        Left = 204
        Top = 64
        Width = 188
        Height = 17
        Caption = 'Setup Cmd Line'
        TabOrder = 10
        OnClick = setupTypeRadioButtonClick
      end
      object unSetupCmdLineRadioButton: TRadioButton
        Left = 204
        Top = 80
        Width = 188
        Height = 17
        Caption = 'Unsetup Cmd Line'
        TabOrder = 11
        OnClick = setupTypeRadioButtonClick
      end
      object removeDrvStoreRadioButton: TRadioButton
        Left = 204
        Top = 96
        Width = 188
        Height = 17
        Caption = 'Remove Drv Store'
        TabOrder = 12
        OnClick = setupTypeRadioButtonClick
      end
      object removeOldVersionRadioButton: TRadioButton
        Left = 204
        Top = 112
        Width = 188
        Height = 17
        Caption = 'Remove Old Version'
        TabOrder = 13
        OnClick = setupTypeRadioButtonClick
      end
    end
    object silentTypeGroupBox: TGroupBox
      Left = 644
      Top = 24
      Width = 112
      Height = 76
      Caption = 'Silent Type'
      TabOrder = 5
      object silentByCmdParamRadioButton: TRadioButton
        Left = 8
        Top = 16
        Width = 100
        Height = 17
        Caption = 'By Cmd Param'
        TabOrder = 0
        OnClick = silentTypeRadioButtonClick
      end
      object silentAlwaysViewRadioButton: TRadioButton
        Left = 8
        Top = 34
        Width = 100
        Height = 17
        Caption = 'Always No Silent'
        TabOrder = 1
        OnClick = silentTypeRadioButtonClick
      end
      object silentAlwaysNoViewRadioButton: TRadioButton
        Left = 8
        Top = 52
        Width = 100
        Height = 17
        Caption = 'Always Silent'
        TabOrder = 2
        OnClick = silentTypeRadioButtonClick
      end
    end
    object apTypeGroupBox: TGroupBox
      Left = 764
      Top = 24
      Width = 112
      Height = 92
      Caption = 'AP Type'
      TabOrder = 6
      object apDriverTypeRadioButton: TRadioButton
        Left = 8
        Top = 16
        Width = 100
        Height = 17
        Caption = 'Driver Type'
        TabOrder = 0
        OnClick = apTypeRadioButtonClick
      end
      object apCodecTypeRadioButton: TRadioButton
        Left = 8
        Top = 34
        Width = 100
        Height = 17
        Caption = 'Codec Type'
        TabOrder = 1
        OnClick = apTypeRadioButtonClick
      end
      object apPlugInTypeRadioButton: TRadioButton
        Left = 8
        Top = 52
        Width = 100
        Height = 17
        Caption = 'MCE PlugIn'
        TabOrder = 2
        OnClick = apTypeRadioButtonClick
      end
      object apDefaultTypeRadioButton: TRadioButton
        Left = 8
        Top = 70
        Width = 100
        Height = 17
        Caption = 'AP'
        TabOrder = 3
        OnClick = apTypeRadioButtonClick
      end
    end
    object noItemInProgramAndFeatureCheckBox: TCheckBox
      Left = 644
      Top = 124
      Width = 232
      Height = 17
      Caption = 'No Item In Program and Feature'
      TabOrder = 7
      OnClick = stepCheckBoxClick
    end
    object PageControl: TPageControl
      Left = 236
      Top = 160
      Width = 400
      Height = 340
      ActivePage = setupInstTabSheet
      TabOrder = 8
      object setupInstTabSheet: TTabSheet
        Caption = 'Setup Inst'
        object setupExePathLabel: TLabel
          Left = 8
          Top = 8
          Width = 84
          Height = 13
          Caption = 'Setup Exe Path'
        end
        object exePathTypeComboBox: TComboBox
          Left = 8
          Top = 24
          Width = 180
          Height = 21
          Style = csDropDownList
          TabOrder = 0
          OnChange = exePathTypeComboBoxChange
        end
        object setupExeNameLabel: TLabel
          Left = 8
          Top = 52
          Width = 84
          Height = 13
          Caption = 'Setup Exe Name'
        end
        object setupExeNameEdit: TEdit
          Left = 8
          Top = 68
          Width = 290
          Height = 21
          TabOrder = 1
          OnChange = stepEditChange
        end
        object _browserButton: TButton
          Left = 304
          Top = 66
          Width = 75
          Height = 25
          Caption = 'Browser'
          TabOrder = 2
          OnClick = _browserButtonClick
        end
        object setupParamSilentLabel: TLabel
          Left = 8
          Top = 96
          Width = 108
          Height = 13
          Caption = 'Setup Param Silent'
        end
        object setupParamSilentEdit: TEdit
          Left = 8
          Top = 112
          Width = 370
          Height = 21
          TabOrder = 3
          OnChange = stepEditChange
        end
        object setupParamNoSilentLabel: TLabel
          Left = 8
          Top = 140
          Width = 126
          Height = 13
          Caption = 'Setup Param No Silent'
        end
        object setupParamNoSilentEdit: TEdit
          Left = 8
          Top = 156
          Width = 370
          Height = 21
          TabOrder = 4
          OnChange = stepEditChange
        end
        object parameterMemo: TMemo
          Left = 8
          Top = 188
          Width = 370
          Height = 60
          ReadOnly = True
          TabOrder = 5
        end
      end
      object uninstallTabSheet: TTabSheet
        Caption = 'UnInstall'
        object uninstallDisplayNameLabel: TLabel
          Left = 8
          Top = 8
          Width = 132
          Height = 13
          Caption = 'Uninstall Display Name'
        end
        object uninstallDisplayNameEdit: TEdit
          Left = 8
          Top = 24
          Width = 370
          Height = 21
          TabOrder = 0
          OnChange = stepEditChange
        end
        object uninstallGuidLabel: TLabel
          Left = 8
          Top = 52
          Width = 84
          Height = 13
          Caption = 'Uninstall GUID'
        end
        object uninstallGuidEdit: TEdit
          Left = 8
          Top = 68
          Width = 370
          Height = 21
          TabOrder = 1
          OnChange = stepEditChange
        end
        object unLockApDllCheckBox: TCheckBox
          Left = 8
          Top = 100
          Width = 250
          Height = 17
          Caption = 'UnLock Following AP or DLL'
          TabOrder = 2
          OnClick = stepCheckBoxClick
        end
        object unLockApDllMemo: TMemo
          Left = 8
          Top = 120
          Width = 370
          Height = 120
          TabOrder = 3
          OnChange = stepMemoChange
        end
      end
      object autoDPInstTabSheet: TTabSheet
        Caption = 'Auto DPInst'
        object AutoDPInstMsgLabel: TLabel
          Left = 8
          Top = 8
          Width = 370
          Height = 96
          AutoSize = False
          WordWrap = True
        end
      end
      object msiInstTabSheet: TTabSheet
        Caption = 'Msi Inst'
        object msiFileNameLabel: TLabel
          Left = 8
          Top = 8
          Width = 78
          Height = 13
          Caption = 'Msi File Name'
        end
        object msiFileNameEdit: TEdit
          Left = 8
          Top = 24
          Width = 290
          Height = 21
          TabOrder = 0
          OnChange = stepEditChange
        end
        object msiInstBrowserButton: TButton
          Left = 304
          Top = 22
          Width = 75
          Height = 25
          Caption = 'Browser...'
          TabOrder = 1
          OnClick = msiInstBrowserButtonClick
        end
        object msiForceNoRestartCheckBox: TCheckBox
          Left = 8
          Top = 56
          Width = 200
          Height = 17
          Caption = 'Force No Restart'
          TabOrder = 2
          OnClick = stepCheckBoxClick
        end
        object MsiInstMsgLabel: TLabel
          Left = 8
          Top = 84
          Width = 370
          Height = 96
          AutoSize = False
          WordWrap = True
        end
      end
      object DPInstInstTabSheet: TTabSheet
        Caption = 'DPInst Inst'
        object DPInstFileNameLabel: TLabel
          Left = 8
          Top = 8
          Width = 96
          Height = 13
          Caption = 'DPInst File Name'
        end
        object DPinstFileNameEdit: TEdit
          Left = 8
          Top = 24
          Width = 290
          Height = 21
          TabOrder = 0
          OnChange = stepEditChange
        end
        object DPInstBrowserButton: TButton
          Left = 304
          Top = 22
          Width = 75
          Height = 25
          Caption = 'Browser...'
          TabOrder = 1
          OnClick = DPInstBrowserButtonClick
        end
        object DPInstMsgLabel: TLabel
          Left = 8
          Top = 56
          Width = 370
          Height = 96
          AutoSize = False
          WordWrap = True
        end
      end
      object checkDeviceTabSheet: TTabSheet
        Caption = 'Check Device'
        object deviceMustExistCheckBox: TCheckBox
          Left = 8
          Top = 8
          Width = 370
          Height = 17
          Caption = 'Device Must Exist When Install (Include Device String Bellow)'
          TabOrder = 0
          OnClick = stepCheckBoxClick
        end
        object deviceStringMemo: TMemo
          Left = 8
          Top = 32
          Width = 370
          Height = 200
          TabOrder = 1
          OnChange = stepMemoChange
        end
      end
      object removeDrvStoreTabSheet: TTabSheet
        Caption = 'Remove Drv Store'
        object uninstallDrvStoreInfLabel: TLabel
          Left = 8
          Top = 8
          Width = 192
          Height = 13
          Caption = 'Uninstall Driver Strore INF File'
        end
        object uninstallDrvStoreInfEdit: TEdit
          Left = 8
          Top = 24
          Width = 370
          Height = 21
          TabOrder = 0
          OnChange = stepEditChange
        end
        object uninstallDrvStoreVidPidLabel: TLabel
          Left = 8
          Top = 52
          Width = 180
          Height = 13
          Caption = 'Uninstall Driver Strore VidPid'
        end
        object uninstallDrvStoreVidPidEdit: TEdit
          Left = 8
          Top = 68
          Width = 370
          Height = 21
          TabOrder = 1
          OnChange = stepEditChange
        end
      end
      object hotFixExeTabSheet: TTabSheet
        Caption = 'WinHotFix'
        object hotFixExeNameLabel: TLabel
          Left = 8
          Top = 8
          Width = 96
          Height = 13
          Caption = 'Hot Fix Exe Name'
        end
        object hotFixExeNameEdit: TEdit
          Left = 8
          Top = 24
          Width = 370
          Height = 21
          TabOrder = 0
          OnChange = stepEditChange
        end
        object hotFixFileNameLabel: TLabel
          Left = 8
          Top = 52
          Width = 102
          Height = 13
          Caption = 'Hot Fix File Name'
        end
        object hotFixFileNameEdit: TEdit
          Left = 8
          Top = 68
          Width = 290
          Height = 21
          TabOrder = 1
          OnChange = stepEditChange
        end
        object hotFixBrowserButton: TButton
          Left = 304
          Top = 66
          Width = 75
          Height = 25
          Caption = 'Browser'
          TabOrder = 2
          OnClick = hotFixBrowserButtonClick
        end
        object hotFixParamSilentLabel: TLabel
          Left = 8
          Top = 96
          Width = 72
          Height = 13
          Caption = 'Param Silent'
        end
        object hotFixParamSilentEdit: TEdit
          Left = 8
          Top = 112
          Width = 370
          Height = 21
          TabOrder = 3
          OnChange = stepEditChange
        end
        object hotFixParamNoSilentLabel: TLabel
          Left = 8
          Top = 140
          Width = 90
          Height = 13
          Caption = 'Param No Silent'
        end
        object hotFixParamNoSilentEdit: TEdit
          Left = 8
          Top = 156
          Width = 370
          Height = 21
          TabOrder = 4
          OnChange = stepEditChange
        end
      end
      object setupCmdLineTabSheet: TTabSheet
        Caption = 'Cmd Line'
        object cmdLineExeLabel: TLabel
          Left = 8
          Top = 8
          Width = 180
          Height = 13
          Caption = 'Install/Uninstall Cmd Line Exe'
        end
        object cmdLineExeEdit: TEdit
          Left = 8
          Top = 24
          Width = 370
          Height = 21
          TabOrder = 0
          OnChange = stepEditChange
        end
        object cmdLineParamSilentLabel: TLabel
          Left = 8
          Top = 52
          Width = 246
          Height = 13
          Caption = 'Install/UnInstall Cmd Line Param (Silent)'
        end
        object cmdLineParamSilentEdit: TEdit
          Left = 8
          Top = 68
          Width = 370
          Height = 21
          TabOrder = 1
          OnChange = stepEditChange
        end
        object cmdLineParamNoSilentLabel: TLabel
          Left = 8
          Top = 96
          Width = 264
          Height = 13
          Caption = 'Install/UnInstall Cmd Line Param (No Silent)'
        end
        object cmdLineParamNoSilentEdit: TEdit
          Left = 8
          Top = 112
          Width = 370
          Height = 21
          TabOrder = 2
          OnChange = stepEditChange
        end
        object cmdLineMacroMemo: TMemo
          Left = 8
          Top = 144
          Width = 370
          Height = 120
          ReadOnly = True
          TabOrder = 3
        end
      end
      object removeOldVersion_TabSheet: TTabSheet
        Caption = 'Remove Old Version'
        object removeOldVersionDisplayNameLabel: TLabel
          Left = 8
          Top = 8
          Width = 234
          Height = 13
          Caption = 'Remove Old Version Display Name  Filter'
        end
        object m_removeOldVersionDisplayNameEdit: TEdit
          Left = 8
          Top = 24
          Width = 370
          Height = 21
          TabOrder = 0
          OnChange = stepEditChange
        end
        object removeOldVersionGuidLabel: TLabel
          Left = 8
          Top = 52
          Width = 138
          Height = 13
          Caption = 'Remove Old Version Guid'
        end
        object m_removeOldVersionGuidEdit: TEdit
          Left = 8
          Top = 68
          Width = 370
          Height = 21
          TabOrder = 1
          OnChange = stepEditChange
        end
        object removeOldDrvStoreInfLabel: TLabel
          Left = 8
          Top = 96
          Width = 162
          Height = 13
          Caption = 'Remove Old Driver Store INF'
        end
        object removeOldDrvStoreInfEdit: TEdit
          Left = 8
          Top = 112
          Width = 370
          Height = 21
          TabOrder = 2
          OnChange = stepEditChange
        end
        object removeOldDrvStoreVidPidLabel: TLabel
          Left = 8
          Top = 140
          Width = 180
          Height = 13
          Caption = 'Remove Old Driver Store VIDPID'
        end
        object removeOldDrvStoreVidPidEdit: TEdit
          Left = 8
          Top = 156
          Width = 370
          Height = 21
          TabOrder = 3
          OnChange = stepEditChange
        end
      end
    end
    object optionPageControl: TPageControl
      Left = 644
      Top = 160
      Width = 232
      Height = 340
      ActivePage = installInfoTabSheet
      TabOrder = 9
      object installInfoTabSheet: TTabSheet
        Caption = 'Install Ver Info'
        object autoDPInstAlwaysOverwriteRadioButton: TRadioButton
          Left = 8
          Top = 8
          Width = 200
          Height = 17
          Caption = 'Always OverWrite'
          TabOrder = 0
          OnClick = InstOptionRadioButtonClick
        end
        object autoDPInstMustNewerVerRadioButton: TRadioButton
          Left = 8
          Top = 28
          Width = 200
          Height = 17
          Caption = 'Must Newer Version'
          TabOrder = 1
          OnClick = InstOptionRadioButtonClick
        end
        object installDisplayNameLabel: TLabel
          Left = 8
          Top = 52
          Width = 120
          Height = 13
          Caption = 'Install Display Name'
        end
        object installDisplayNameEdit: TEdit
          Left = 8
          Top = 68
          Width = 210
          Height = 21
          TabOrder = 2
          OnChange = stepEditChange
        end
        object installVersionLabel: TLabel
          Left = 8
          Top = 96
          Width = 90
          Height = 13
          Caption = 'Install Version'
        end
        object installVersionEdit: TEdit
          Left = 8
          Top = 112
          Width = 210
          Height = 21
          TabOrder = 3
          OnChange = stepEditChange
        end
        object installGuidLabel: TLabel
          Left = 8
          Top = 140
          Width = 138
          Height = 13
          Caption = 'Install or Upgrade GUID'
        end
        object installGuidEdit: TEdit
          Left = 8
          Top = 156
          Width = 210
          Height = 21
          TabOrder = 4
          OnChange = stepEditChange
        end
        object showUpGradMsgCheckBox: TCheckBox
          Left = 8
          Top = 188
          Width = 200
          Height = 17
          Caption = 'Show Upgrade Msg'
          TabOrder = 5
          OnClick = stepCheckBoxClick
        end
      end
      object nextStepTabSheet: TTabSheet
        Caption = 'Next Step '
        object upgradeTrueNextStepLabel: TLabel
          Left = 8
          Top = 8
          Width = 180
          Height = 13
          Caption = 'Need Upgrad True Run Next Step'
        end
        object upgradeTrueNextStepComboBox: TComboBox
          Left = 8
          Top = 24
          Width = 210
          Height = 21
          TabOrder = 0
          OnChange = nextStepComboBoxChange
        end
        object upgradeFalseNextStepLabel: TLabel
          Left = 8
          Top = 52
          Width = 186
          Height = 13
          Caption = 'Need Upgrad False Run Next Step'
        end
        object upgradeFalseNextStepComboBox: TComboBox
          Left = 8
          Top = 68
          Width = 210
          Height = 21
          TabOrder = 1
          OnChange = nextStepComboBoxChange
        end
        object nextSetupItemLabel: TLabel
          Left = 8
          Top = 96
          Width = 84
          Height = 13
          Caption = 'Next Step Item'
        end
        object nextSetupItemComboBox: TComboBox
          Left = 8
          Top = 112
          Width = 210
          Height = 21
          TabOrder = 2
          OnChange = nextStepComboBoxChange
        end
        object stopAllSetupAfterThisItemCheckBox: TCheckBox
          Left = 8
          Top = 144
          Width = 210
          Height = 17
          Caption = 'Stop All Setup After this step'
          TabOrder = 3
          OnClick = stepCheckBoxClick
        end
      end
    end
  end
  object uninstallSettingButton: TButton
    Left = 540
    Top = 8
    Width = 120
    Height = 25
    Caption = 'UnInstall Setting...'
    TabOrder = 10
    OnClick = uninstallSettingButtonClick
  end
  object viewProcessButton: TButton
    Left = 540
    Top = 40
    Width = 120
    Height = 25
    Caption = 'View Process'
    TabOrder = 11
    OnClick = viewProcessButtonClick
  end
  object viewInfFileButton: TButton
    Left = 540
    Top = 72
    Width = 120
    Height = 25
    Caption = 'View Inf File'
    TabOrder = 12
    OnClick = viewInfFileButtonClick
  end
  object okButton: TButton
    Left = 800
    Top = 8
    Width = 90
    Height = 25
    Caption = 'OK'
    TabOrder = 13
    OnClick = okButtonClick
  end
  object exitButton: TButton
    Left = 800
    Top = 40
    Width = 90
    Height = 25
    Caption = 'Exit'
    TabOrder = 14
    OnClick = exitButtonClick
  end
  object PopupMenu1: TPopupMenu
    object ChangeSetupCaptionMenu: TMenuItem
      Caption = 'Change Setup Caption'
      OnClick = ChangeSetupCaptionMenuClick
    end
    object moveUpMenu: TMenuItem
      Caption = 'Move Up'
      OnClick = moveUpMenuClick
    end
    object moveDownMenu: TMenuItem
      Caption = 'Move Down'
      OnClick = moveDownMenuClick
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object copyItemMenu: TMenuItem
      Caption = 'Copy Item'
      OnClick = copyItemMenuClick
    end
    object pastItemMenu: TMenuItem
      Caption = 'Paste Item'
      OnClick = pastItemMenuClick
    end
    object N2: TMenuItem
      Caption = '-'
    end
    object copyOsMemu: TMenuItem
      Caption = 'Copy OS'
      OnClick = copyOsMemuClick
    end
    object pasteOsMenu: TMenuItem
      Caption = 'Paste OS'
      OnClick = pasteOsMenuClick
    end
  end
  object OpenDialog1: TOpenDialog
  end
end
