<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>ID_WINDOW_TITLE</source>
        <translation>VaronClass 互动课堂</translation>
    </message>
</context>
</TS>
