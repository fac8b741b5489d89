// The resources of the Windows screen saver: the names the system and the framework look for, the dialog's
// controls, and the art.
#pragma once

#define IDS_VELLOMAR_DESCRIPTION 1
#define IDI_VELLOMAR 100
#define IDD_VELLOMAR_CONFIGURE 2003

#define IDV_SIZE 1000
#define IDV_TORSO 1001
#define IDV_UPPERLEG 1002
#define IDV_LOWERLEG 1003
#define IDV_LOWERARM 1004
#define IDV_HEAD 1005
#define IDV_UPPERARM 1006
#define IDV_CONTACT 1007
#define IDV_ROPE 1008
#define IDV_CHALKBAG 1009
#define IDV_BOOTS 1010
#define IDV_DIFFICULTY 1011
